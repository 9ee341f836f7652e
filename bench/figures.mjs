// Shared by every benchmark: besides its lines for people, each figure is printed once more
// as one JSON line, so that runs can be gathered and compared by a script (script/bench
// collects them). The machine's core count and load travel with each figure: on a shared
// machine they say more about a figure than the figure itself.

import { availableParallelism, loadavg } from 'node:os';

/**
 * A printer of figures for the benchmark `bench`: each call prints
 * `{"bench":…,"figure":…,"value":…,"cores":…,"load":…}` on a line of its own. A value that is
 * not a finite number (a figure the run could not take) is printed as null.
 */
export function benchFigures(bench) {
  return (figure, value) => {
    const number = typeof value === 'number' && Number.isFinite(value) ? Math.round(value * 1000) / 1000 : null;
    const load = Math.round(loadavg()[0] * 100) / 100;
    console.log(JSON.stringify({ bench, figure, value: number, cores: availableParallelism(), load }));
  };
}
