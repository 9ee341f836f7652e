/** Prints `value` as the figure `figure` of the benchmark `bench`, as one JSON line with the machine's core count and load. */
export type FigurePrinter = (figure: string, value: number | null | undefined) => void;
/** A printer of figures for the benchmark `bench`. */
export function benchFigures(bench: string): FigurePrinter;
