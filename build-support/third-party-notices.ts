// Writes the open-source notices served with the UI, from what the build actually used: the
// npm packages whose modules ended up in the bundle, and the Debian packages that provide
// the libraries the host links.

import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';

export const NOTICES_FILE = 'third-party-licenses.txt';
/** Beside the UI's files, not among them: the bundle's module ids, for checking the notices. */
export const MODULE_LIST_FILE = 'ui-bundle-modules.json';

const LICENCE_FILE = /^(licen[cs]e|copying|notice)([.-]|$)/i;
const NODE_MODULES = '/node_modules/';
/** Always linked by the C++ toolchain, whatever pkg-config says. */
const TOOLCHAIN_LIBRARIES = ['stdc++', 'gcc_s', 'm', 'c'];

interface NpmPackage {
  name: string;
  version: string;
  licence: string;
  texts: string[];
}

interface DebianPackage {
  name: string;
  copyright: string;
}

/**
 * The folder of the npm package a bundled module comes from, or null for the project's own
 * code. Helpers the bundler injects (ids starting with NUL, such as "\0vite/preload-helper.js")
 * belong to the package they are named after.
 */
export function packageFolder(id: string, projectRoot: string): string | null {
  const path = id.split('?')[0];
  if (path.startsWith('\0')) {
    const name = path.slice(1).split('/')[0];
    const folder = join(projectRoot, 'node_modules', name);
    return name && existsSync(join(folder, 'package.json')) ? folder : null;
  }
  const at = path.lastIndexOf(NODE_MODULES);
  if (at < 0) return null;
  const parts = path.slice(at + NODE_MODULES.length).split('/');
  const name = parts[0].startsWith('@') ? `${parts[0]}/${parts[1]}` : parts[0];
  return path.slice(0, at + NODE_MODULES.length) + name;
}

function npmPackage(folder: string): NpmPackage {
  const manifest = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8')) as { name: string; version: string; license?: unknown };
  const licence = typeof manifest.license === 'string' ? manifest.license : 'not stated';
  const texts = readdirSync(folder)
    .filter((file) => LICENCE_FILE.test(file))
    .sort()
    .map((file) => readFileSync(join(folder, file), 'utf8').trim());
  return { name: manifest.name, version: manifest.version, licence, texts };
}

function run(command: string, args: string[]): string {
  return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

/** The pkg-config modules the host's build asks for, read from its CMake files. */
export function hostPkgConfigModules(cmakeText: string): string[] {
  const calls = cmakeText.matchAll(/pkg_check_modules\(\s*\w+([^)]*)\)/g);
  return [...calls].flatMap((call) => call[1].trim().split(/\s+/).filter((word) => word && !/^[A-Z_]+$/.test(word)));
}

/** The other spelling of a path on a /usr-merged system, where dpkg may list either. */
function otherSpelling(path: string): string {
  return path.startsWith('/usr/') ? path.slice(4) : `/usr${path}`;
}

/** Which Debian package installed each of `paths`; one query, since each query reads dpkg's whole database. */
function owningPackages(paths: string[]): Map<string, string> {
  // dpkg answers what it found even when some paths are unknown, and then exits with 1.
  const answer = spawnSync('dpkg', ['-S', ...paths], { encoding: 'utf8' });
  if (answer.error) throw answer.error;
  const owners = new Map<string, string>();
  for (const line of answer.stdout.split('\n')) {
    // "package:arch[, other:arch]: /path"
    const at = line.lastIndexOf(': /');
    if (at < 0 || line.startsWith('diversion')) continue;
    owners.set(line.slice(at + 2), line.slice(0, at).split(',')[0].split(':')[0].trim());
  }
  return owners;
}

function debianPackages(cmakeText: string): DebianPackage[] {
  const modules = hostPkgConfigModules(cmakeText);
  const flags = run('pkg-config', ['--libs', ...modules]).split(/\s+/);
  const libraries = [...new Set([...flags.filter((flag) => flag.startsWith('-l')).map((flag) => flag.slice(2)), ...TOOLCHAIN_LIBRARIES])];
  // Ordinary users' PATH on Debian leaves out the sbin folders.
  const ldconfig = ['/usr/sbin/ldconfig', '/sbin/ldconfig'].find((path) => existsSync(path)) ?? 'ldconfig';
  const cache = run(ldconfig, ['-p'])
    .split('\n')
    .map((line) => /^\s*(\S+) \(([^)]*)\) => (\S+)$/.exec(line))
    .filter((match) => match !== null);
  const candidates = new Map(
    libraries.map((library) => [library, cache.filter(([, soname]) => soname.startsWith(`lib${library}.so.`)).map(([, , , path]) => path)]),
  );
  const owners = owningPackages([...candidates.values()].flat().flatMap((path) => [path, otherSpelling(path)]));
  const names = new Set<string>();
  for (const [library, paths] of candidates) {
    const owner = paths.flatMap((path) => [owners.get(path), owners.get(otherSpelling(path))]).find((name) => name !== undefined);
    if (!owner) throw new Error(`No Debian package provides the linked library lib${library}`);
    names.add(owner);
  }
  return [...names].sort().map((name) => {
    const file = `/usr/share/doc/${name}/copyright`;
    if (!existsSync(file)) throw new Error(`The Debian package ${name} has no ${file}`);
    return { name, copyright: readFileSync(file, 'utf8').trim() };
  });
}

function noticesText(npm: NpmPackage[], debian: DebianPackage[]): string {
  const rule = (title: string) => `${'='.repeat(72)}\n${title}\n${'='.repeat(72)}`;
  const parts = [
    'Third-party software in Nivra',
    '',
    'The user interface contains these npm packages:',
    ...npm.map((pkg) => `  ${pkg.name} ${pkg.version} (${pkg.licence})`),
    '',
    'The program links libraries from these Debian packages:',
    ...debian.map((pkg) => `  ${pkg.name}`),
  ];
  for (const pkg of npm) {
    const texts = pkg.texts.length > 0 ? pkg.texts : [`The package ships no licence file; its package.json names the licence ${pkg.licence}.`];
    parts.push('', rule(`${pkg.name} ${pkg.version} (${pkg.licence})`), '', texts.join('\n\n'));
  }
  for (const pkg of debian) parts.push('', rule(`Debian package ${pkg.name}`), '', pkg.copyright);
  return `${parts.join('\n')}\n`;
}

/**
 * A build plugin pair (the page's bundle and its workers' bundles share one record) that
 * collects every bundled module and, when the page's bundle is written, emits the notices
 * and writes the module list to `moduleListPath`.
 */
export function thirdPartyNotices(options: { projectRoot: string; cmakeFiles: string[]; moduleListPath: string }): {
  page: Plugin;
  worker: () => Plugin;
} {
  const modules = new Set<string>();
  const collect = (bundle: Record<string, { type: string; moduleIds?: readonly string[] }>) => {
    for (const output of Object.values(bundle)) {
      if (output.type === 'chunk') for (const id of output.moduleIds ?? []) modules.add(id);
    }
  };
  const worker = (): Plugin => ({
    name: 'nivra-third-party-notices-worker',
    apply: 'build',
    generateBundle(_options, bundle) {
      collect(bundle);
    },
  });
  const page: Plugin = {
    name: 'nivra-third-party-notices',
    apply: 'build',
    generateBundle(_options, bundle) {
      collect(bundle);
      const folders = new Set([...modules].map((id) => packageFolder(id, options.projectRoot)).filter((folder) => folder !== null));
      const npm = [...folders].map(npmPackage).sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
      const cmakeText = options.cmakeFiles.map((file) => readFileSync(file, 'utf8')).join('\n');
      this.emitFile({ type: 'asset', fileName: NOTICES_FILE, source: noticesText(npm, debianPackages(cmakeText)) });
      mkdirSync(dirname(options.moduleListPath), { recursive: true });
      writeFileSync(options.moduleListPath, `${JSON.stringify([...modules].sort(), null, 1)}\n`);
    },
  };
  return { page, worker };
}
