import type { Document } from '../../model/document.svelte';
import { StructuredState } from '../structured-state.svelte';
import type { ParsedJson } from './parsed';

/** The UI's one JSON state. */
export const jsonState = new StructuredState<Document, ParsedJson>();
