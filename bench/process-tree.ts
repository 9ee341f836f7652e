// The program's process tree as /proc shows it, for the benches that weigh its memory.

import { readdirSync, readFileSync } from 'node:fs';

function parentOf(pid: string): string {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
}

/** The process and all its descendants. */
export function processTree(root: number): string[] {
  const children = new Map<string, string[]>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = parentOf(entry);
      children.set(parent, [...(children.get(parent) ?? []), entry]);
    } catch {
      // The process ended while it was being read.
    }
  }
  const tree: string[] = [];
  for (const queue = [String(root)]; queue.length > 0;) {
    const pid = queue.shift()!;
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** The proportional set size of a process in kB, from its smaps_rollup. */
export function pssKb(pid: string): number {
  return Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
}
