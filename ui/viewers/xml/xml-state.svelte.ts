import type { Document } from '../../model/document.svelte';
import { StructuredState } from '../structured-state.svelte';
import type { ParsedXml } from './parsed';

/** The UI's one XML state; its navigation requests carry only an offset. */
export const xmlState = new StructuredState<Document, ParsedXml>();
