import fc from 'fast-check';

/** The seed every property run starts from, so a run in CI is the same each time. */
const FIXED_SEED = 31;

/** NIVRA_PROPERTY_SEED replaces the fixed seed, to explore further or to replay a failure. */
export function propertySeed(): number {
  const chosen = Number.parseInt(process.env.NIVRA_PROPERTY_SEED ?? '', 10);
  return Number.isFinite(chosen) ? chosen : FIXED_SEED;
}

/**
 * Checks a property from the shared seed; a failure's message names that seed and the path to the
 * shrunk case, which `NIVRA_PROPERTY_SEED` replays.
 */
export function checkProperty<T>(property: fc.IProperty<T>, numRuns: number): void {
  fc.assert(property, { seed: propertySeed(), numRuns });
}

export async function checkAsyncProperty<T>(property: fc.IAsyncProperty<T>, numRuns: number): Promise<void> {
  await fc.assert(property, { seed: propertySeed(), numRuns });
}
