/**
 * A page script that records the page's long main-thread tasks into `b` (`longest`, `longestAt`
 * and `tasks`: every one over 100 ms as [start, length], in ms from `b.start`) until the page
 * expression `stopped` holds. WebKitGTK has no long-task entries, so the widest gap between
 * zero-delay timer ticks stands in.
 */
export function taskGapProbe(stopped: string): string {
  return `{
    let last = performance.now();
    const beat = () => {
      const now = performance.now();
      if (now - last > b.longest) { b.longest = now - last; b.longestAt = last - b.start; }
      if (now - last > 100) b.tasks.push([Math.round(last - b.start), Math.round(now - last)]);
      last = now;
      if (!(${stopped})) setTimeout(beat, 0);
    };
    setTimeout(beat, 0);
  }`;
}
