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

let collectGarbage;

/**
 * Median wall-clock and CPU times, in milliseconds, of each of `runs` over `rounds` rounds
 * after one untimed round. A round times each run once, in turn, so a change in the machine's
 * load weighs on all of them alike, and collects garbage before each, so no run pays for the
 * heap another one left. The process's CPU time (garbage collector threads included) is the
 * steadier figure on a busy machine.
 */
export async function timeSideBySide(runs, rounds) {
  if (!collectGarbage) {
    const { setFlagsFromString } = await import('node:v8');
    const { runInNewContext } = await import('node:vm');
    setFlagsFromString('--expose-gc');
    collectGarbage = runInNewContext('gc');
  }
  const wall = runs.map(() => []);
  const cpu = runs.map(() => []);
  for (let round = 0; round <= rounds; round++) {
    runs.forEach((run, k) => {
      collectGarbage();
      const start = performance.now();
      const startCpu = process.cpuUsage();
      run();
      const usedCpu = process.cpuUsage(startCpu);
      if (round === 0) return;
      wall[k].push(performance.now() - start);
      cpu[k].push((usedCpu.user + usedCpu.system) / 1000);
    });
  }
  return runs.map((_, k) => ({ wall: median(wall[k]), cpu: median(cpu[k]) }));
}
