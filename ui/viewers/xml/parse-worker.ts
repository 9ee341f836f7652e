import { serveParseRequests } from '../background-parser';
import { answerXmlRequest } from './worker-protocol';

serveParseRequests(answerXmlRequest);
