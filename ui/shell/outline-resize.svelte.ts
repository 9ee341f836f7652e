import { SETTINGS_LIMITS } from '../settings/settings-record';
import type { SettingsStore } from '../settings/settings.svelte';

const { min, max } = SETTINGS_LIMITS.outlineWidth;

/** Width change of one arrow key on the resizer, and with Shift held. */
export const RESIZE_STEP_PX = 16;
export const RESIZE_STEP_SHIFT_PX = 48;

/**
 * The outline's width while the resizer is dragged. The live width is used at once but saved
 * only on release, so a drag writes the settings once rather than at every pointer move.
 */
export class OutlineResize {
  readonly #settings: Pick<SettingsStore, 'value' | 'update'>;
  #start: { x: number; width: number } | null = null;
  #live = $state<number | null>(null);

  constructor(settings: Pick<SettingsStore, 'value' | 'update'>) {
    this.#settings = settings;
  }

  /** The width the workspace lays out: the live width during a drag, else the setting. */
  get width(): number {
    return this.#live ?? this.#settings.value.outlineWidth;
  }

  get dragging(): boolean {
    return this.#live !== null;
  }

  begin(x: number): void {
    this.#start = { x, width: this.#settings.value.outlineWidth };
  }

  move(x: number): void {
    if (!this.#start) return;
    this.#live = Math.min(max, Math.max(min, this.#start.width + x - this.#start.x));
  }

  /** Ends a drag, released or cancelled alike, saving the width it reached. */
  end(): void {
    const live = this.#live;
    this.#start = null;
    this.#live = null;
    if (live !== null) this.#settings.update({ outlineWidth: live });
  }

  /** Left and Right narrow and widen the pane; false for any other key. */
  key(key: string, shift: boolean): boolean {
    if (key !== 'ArrowLeft' && key !== 'ArrowRight') return false;
    const step = (shift ? RESIZE_STEP_SHIFT_PX : RESIZE_STEP_PX) * (key === 'ArrowLeft' ? -1 : 1);
    this.#settings.update({ outlineWidth: this.#settings.value.outlineWidth + step });
    return true;
  }
}
