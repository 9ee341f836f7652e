/** About `bytes` characters of records with names and nesting, strings with escapes, numbers with exponents. */
export function namedRecords(bytes: number): string;
/** About `bytes` characters of flat records of short keys, small integers, booleans and nulls. */
export function shortKeyRecords(bytes: number): string;
/** Records of about 170 bytes with partly non-ASCII city names, just under `bytes` in UTF-8. */
export function cityRecords(bytes: number): string;
