/** The overlays that take the place of one another: opening one closes the others. */
export type Overlay = 'palette' | 'settings' | 'shortcuts' | 'about' | 'menu';

/**
 * Which overlay is open, and whether the narrow window's outline drawer is. The drawer is
 * kept apart: closing the overlays leaves it open.
 */
export class Overlays {
  #open = $state<Overlay | null>(null);
  #drawer = $state(false);

  get open(): Overlay | null {
    return this.#open;
  }

  isOpen(overlay: Overlay): boolean {
    return this.#open === overlay;
  }

  show(overlay: Overlay): void {
    this.#open = overlay;
  }

  toggle(overlay: Overlay): void {
    this.#open = this.#open === overlay ? null : overlay;
  }

  /** Closes `overlay` when it is the one open. */
  close(overlay: Overlay): void {
    if (this.#open === overlay) this.#open = null;
  }

  /** Closes whichever overlay is open; the drawer stays. */
  closeAll(): void {
    this.#open = null;
  }

  get drawerOpen(): boolean {
    return this.#drawer;
  }

  toggleDrawer(): void {
    this.#drawer = !this.#drawer;
  }

  closeDrawer(): void {
    this.#drawer = false;
  }
}
