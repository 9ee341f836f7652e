import { platform } from '../platform/adapter';
import type { RecentListing } from '../platform/types';

/** The recent list as the start screen and the menu show it, newest first. */
export class RecentFiles {
  readonly #list: () => Promise<RecentListing[]>;
  #entries = $state.raw<readonly RecentListing[]>([]);

  constructor(list: () => Promise<RecentListing[]>) {
    this.#list = list;
  }

  get entries(): readonly RecentListing[] {
    return this.#entries;
  }

  /** Reads the list again; a failed read keeps the entries shown. */
  async refresh(): Promise<void> {
    try {
      this.#entries = await this.#list();
    } catch (error) {
      console.error(error);
    }
  }
}

/** The UI's one recent list. */
export const recentFiles = new RecentFiles(() => platform.listRecent());
