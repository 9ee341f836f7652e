import { AssetCache, type ObjectUrls } from '../asset-cache';
import { convertHostError } from '../errors';
import type { HostInvoke } from '../host-commands';
import { decodeLink } from '../paths';
import type { PlatformAdapter } from '../types';
import type { FileAccess } from './files';

type LinkedPart = Pick<PlatformAdapter, 'requestAssetAccess' | 'hasAssetAccess' | 'resolveAsset' | 'releaseAssets' | 'openLinked'>;

/** Images beside a document and documents it links to, both found relative to its path. */
export function createLinkedPart(invoke: HostInvoke, files: FileAccess, urls: ObjectUrls): LinkedPart {
  const assets = new AssetCache((docPath, relative) => invoke('read_asset', { docPath, relative }), urls);
  return {
    async requestAssetAccess() {
      return null;
    },

    hasAssetAccess(ref) {
      return ref.native !== null;
    },

    async resolveAsset(ref, source) {
      return ref.native ? assets.resolve(ref.id, ref.native, source) : null;
    },

    releaseAssets(ref) {
      if (ref) assets.release(ref.id);
    },

    async openLinked(ref, target) {
      if (!ref.native) return null;
      const relative = decodeLink(target);
      let resolved: string;
      try {
        resolved = await invoke('resolve_linked', { docPath: ref.native, relative });
      } catch (error) {
        throw convertHostError(error, relative, 'open');
      }
      return files.openPath(resolved);
    },
  };
}
