/**
 * How a scroll the program starts should move: smoothly only when the caller asks for it
 * and the user has not asked the system for reduced motion.
 */
export function scrollBehavior(smooth: boolean): ScrollBehavior {
  const reduced = typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
  return smooth && !reduced ? 'smooth' : 'auto';
}
