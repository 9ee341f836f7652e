/** What the reader's context menu was opened on, as the document writes it. */
export interface MenuTarget {
  link: string | null;
  image: string | null;
}

const withScheme = /^[a-z][a-z0-9+.-]*:/i;

/** The link and image under an element; the image's address is its source before the reader resolved it. */
export function menuTarget(element: Element | null): MenuTarget {
  const link = element?.closest('a[href]')?.getAttribute('href') ?? null;
  const image = element?.closest('img');
  const source = image ? (image.getAttribute('data-rel-src') ?? image.getAttribute('data-remote-src') ?? image.getAttribute('src')) : null;
  return { link, image: source };
}

function fileUrl(path: string): string {
  const slashed = path.replace(/\\/g, '/');
  const absolute = slashed.startsWith('/') ? slashed : `/${slashed}`;
  return `file://${absolute.split('/').map(encodeURIComponent).join('/')}`;
}

/**
 * The address to hand out for a link or image source: one with a scheme as written, a
 * relative one resolved against the document's file. The page's own address never takes
 * part, so nothing internal to the application leaks out.
 */
export function documentAddress(written: string, documentPath: string | null): string {
  if (withScheme.test(written) || written.startsWith('//') || !documentPath) return written;
  try {
    return new URL(written, fileUrl(documentPath)).href;
  } catch {
    return written;
  }
}
