// The memory view: a block of the machine's memory in hexadecimal and as
// characters, at an address or at a variable.
//
// memoryTarget(text, registers): what the field asks for: { address } (a
// linear address) for hexadecimal digits that begin with a digit (1F0H,
// 0x1F0 and 1F0 alike) or a segment and offset (1F0:0100, where the
// segment may be a segment register's name, DS:0100, read from registers),
// else { variable } for a name, else { error }.
// memoryRows(address, bytes): its rows of 16 bytes, { address, hex, text }:
// the address in hex, each byte in hex, the bytes as CP866 characters ('.'
// for a control code). renderMemory(table, address, bytes, previous) draws
// them, marking the bytes that differ from previous (the bytes shown at the
// last stop at the same address, or null).
import { hex, make } from './debug_panels.js';

const ROW_BYTES = 16;
const CP866 = new TextDecoder('ibm866');
const ADDRESS_LIMIT = 1 << 20;
const SEGMENT_REGISTERS = ['CS', 'DS', 'ES', 'SS'];
const NUMBER = /^(?:0x([0-9a-f]+)|([0-9][0-9a-f]*)h?)$/i;
const NAME = /^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*|\[[0-9]+\])*$/;

function number(text) {
  const match = NUMBER.exec(text);
  return match ? parseInt(match[1] ?? match[2], 16) : null;
}

function segmentOf(text, registers) {
  const name = text.toUpperCase();
  if (SEGMENT_REGISTERS.includes(name)) return typeof registers?.[name] === 'number' ? registers[name] : null;
  return /^[0-9a-f]{1,4}$/i.test(text) ? parseInt(text, 16) : number(text);
}

export function memoryTarget(text, registers = {}) {
  const wanted = text.trim();
  const pair = /^([^:\s]+):([^:\s]+)$/.exec(wanted);
  if (pair) {
    const segment = segmentOf(pair[1], registers);
    const offset = /^[0-9a-f]{1,4}$/i.test(pair[2]) ? parseInt(pair[2], 16) : number(pair[2]);
    if (segment === null || offset === null || segment > 0xFFFF || offset > 0xFFFF) {
      return { error: `${wanted} is no segment:offset address (hexadecimal, at most FFFF:FFFF)` };
    }
    return { address: (segment * 16 + offset) % ADDRESS_LIMIT };
  }
  const address = number(wanted);
  if (address !== null) {
    return address < ADDRESS_LIMIT ? { address } : { error: `${wanted} is beyond the machine's memory (at most FFFFF)` };
  }
  if (NAME.test(wanted)) return { variable: wanted };
  return { error: 'Give an address (1F0:0100, DS:0, 1F00H) or a variable\'s name.' };
}

export function memoryRows(address, bytes) {
  const rows = [];
  for (let at = 0; at < bytes.length; at += ROW_BYTES) {
    const part = bytes.slice(at, at + ROW_BYTES);
    rows.push({
      address: hex((address + at) % ADDRESS_LIMIT, 5),
      hex: [...part].map((byte) => hex(byte, 2)),
      text: [...part].map((byte) => (byte < 32 || byte === 127 ? '.' : CP866.decode(Uint8Array.of(byte)))).join(''),
    });
  }
  return rows;
}

export function renderMemory(table, address, bytes, previous = null) {
  const body = make('tbody');
  memoryRows(address, bytes).forEach((row, index) => {
    const line = make('tr');
    line.append(make('th', 'memory-address', row.address));
    const cells = make('td', 'memory-hex');
    row.hex.forEach((text, column) => {
      const at = index * ROW_BYTES + column;
      const changed = previous !== null && at < previous.length && previous[at] !== bytes[at];
      const cell = make('span', changed ? 'byte changed' : 'byte', text);
      // The mark of a changed byte is its underline: a sign beside it would
      // break the columns.
      if (changed) cell.title = 'Changed since the last stop';
      cells.append(cell);
    });
    line.append(cells, make('td', 'memory-text', row.text));
    body.append(line);
  });
  table.replaceChildren(body);
}
