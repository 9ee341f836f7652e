export function mixedCorpus(bytes: number): string;
export function footnoteCorpus(count: number): string;
