import type { Config, DOMPurify } from 'dompurify';
import { decodeCssEscapes, refersOutside } from './css-rules';
import { sanitizeAttributes } from './sanitize-attributes';

const forbiddenAttributes = ['formaction', 'action', 'autofocus', 'ping', 'autoplay'];

// The library's default URI rule plus blob URLs, which only the application itself can
// mint (image bytes read through the host), so a document may keep the ones it is given.
const allowedUri = /^(?:(?:(?:f|ht)tps?|mailto|tel|callto|sms|cid|xmpp|matrix|blob):|[^a-z]|[a-z+.\-]+(?:[^a-z+.\-:]|$))/i;

const documentProfile: Config = {
  ALLOWED_URI_REGEXP: allowedUri,
  ADD_ATTR: ['target', 'loading', 'decoding'],
  FORBID_TAGS: ['style', 'form', 'textarea', 'select', 'option', 'iframe', 'frame', 'object', 'embed', 'base', 'link', 'meta', 'template', 'noscript', 'map', 'area'],
  FORBID_ATTR: forbiddenAttributes,
  SANITIZE_DOM: true,
};

const svgProfile: Config = {
  USE_PROFILES: { svg: true, svgFilters: true },
  ADD_TAGS: ['style'],
  FORBID_TAGS: ['script', 'foreignObject', 'foreignobject', 'iframe', 'object', 'embed', 'base', 'link', 'meta', 'form', 'map', 'area'],
  FORBID_ATTR: forbiddenAttributes,
};

let factory: DOMPurify | null = null;
let purifier: DOMPurify | null = null;
let pending: Promise<void> | null = null;

/** Loads the sanitizer library; concurrent calls share one load, a failed load is forgotten. */
export function loadSanitizer(): Promise<void> {
  if (factory) return Promise.resolve();
  pending ??= import('dompurify').then(
    (module) => {
      factory = module.default;
    },
    (error: unknown) => {
      pending = null;
      throw error;
    },
  );
  return pending;
}

export function isSanitizerLoaded(): boolean {
  return factory !== null;
}

function instance(): DOMPurify {
  if (!factory) throw new Error('HTML sanitiser not loaded');
  if (!purifier) {
    purifier = factory(window);
    purifier.addHook('afterSanitizeAttributes', sanitizeAttributes);
  }
  return purifier;
}

/** Sanitizes a rendered document's HTML. Throws when the sanitizer is not loaded. */
export function sanitizeHtml(html: string): string {
  return instance().sanitize(html, { ...documentProfile, RETURN_TRUSTED_TYPE: false });
}

function hasUnsafeStyleSheet(style: Element): boolean {
  // Escapes spell the same at-rules and functions ("@\69mport"), so they are read decoded.
  const css = decodeCssEscapes(style.textContent ?? '');
  return /@import|image-set/i.test(css) || refersOutside(css);
}

/** Sanitizes diagram SVG markup. Throws when the sanitizer is not loaded. */
export function sanitizeSvg(svg: string): string {
  const fragment = instance().sanitize(svg, { ...svgProfile, RETURN_DOM_FRAGMENT: true });
  for (const style of fragment.querySelectorAll('style')) {
    if (hasUnsafeStyleSheet(style)) style.remove();
  }
  const container = document.createElement('div');
  container.append(fragment);
  return container.innerHTML;
}
