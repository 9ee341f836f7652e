// Shared by the script benchmarks: every figure is a median of timed runs after one warm-up.

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** The median time of `rounds` runs of `run`, in milliseconds, after one untimed run. */
export function time(run, rounds) {
  run();
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  return median(times);
}
