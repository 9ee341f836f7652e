/**
 * Host that relative references resolve onto when a URL is classified. It sits under the
 * reserved `invalid` top-level domain, so nothing is ever fetched from it; the reader shows
 * it as the host of a hidden item whose URL does not parse.
 */
export const placeholderHost = 'document.invalid';

/** Plain-web base used to resolve references, also for the host shown in placeholders. */
export const plainPlaceholderBase = `http://${placeholderHost}/`;

// Both bases are tried because a scheme-relative path such as "http:evil.example" is
// relative only when the base has the same scheme.
const placeholderBases = [plainPlaceholderBase, `https://${placeholderHost}/`];
const networkSchemes = new Set(['http:', 'https:', 'ftp:', 'ws:', 'wss:']);

/** Web, mail or phone link, or a scheme-relative address ("//host/..."). */
export function isExternalLink(url: string): boolean {
  return /^(https?:|mailto:|tel:|\/\/)/i.test(url);
}

/** An image source the page may load as it is (the remote-media gate still applies). */
export function isAllowedImageSrc(url: string): boolean {
  return /^(https?:|data:image\/|blob:|\/\/)/i.test(url);
}

/** Resolves `url` against `base`; null when it does not parse. */
export function parseUrl(url: string, base: string): URL | null {
  try {
    return new URL(url, base);
  } catch {
    return null;
  }
}

/** A network URL on a real host: relative paths, drive paths, data and blob URLs are not. */
export function isRemoteUrl(url: string): boolean {
  if (url === '') return false;
  return placeholderBases.some((base) => {
    const parsed = parseUrl(url, base);
    return parsed !== null && networkSchemes.has(parsed.protocol) && parsed.host !== placeholderHost;
  });
}
