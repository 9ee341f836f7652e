/**
 * The namespace prefixes bound by the open elements. Each prefix keeps a count of the open scopes
 * that bind it, so asking whether a prefix is bound costs one map look-up however deep the
 * element sits. The prefix xml is always bound.
 */
export class NamespaceScopes {
  private readonly bindingCount = new Map<string, number>([['xml', 1]]);
  /** Prefixes bound by the open scopes, innermost last. */
  private readonly bindings: string[] = [];
  /** Where each open scope's bindings begin in `bindings`. */
  private readonly scopeStarts: number[] = [];

  open(): void {
    this.scopeStarts.push(this.bindings.length);
  }

  /** Binds `prefix` in the innermost open scope. */
  bind(prefix: string): void {
    this.bindings.push(prefix);
    this.bindingCount.set(prefix, (this.bindingCount.get(prefix) ?? 0) + 1);
  }

  isBound(prefix: string): boolean {
    return (this.bindingCount.get(prefix) ?? 0) > 0;
  }

  close(): void {
    const from = this.scopeStarts.pop() ?? 0;
    while (this.bindings.length > from) {
      const prefix = this.bindings.pop()!;
      this.bindingCount.set(prefix, this.bindingCount.get(prefix)! - 1);
    }
  }
}
