// ids-schema-tables.js - writes HeadlessHost/Ids/IfcSchemaTables.cpp, the IFC schemas as the IDS checker
// needs them: for IFC2X3, IFC4 and IFC4X3 every entity, its supertype and its explicit attributes in STEP
// order with the kind of their values; every defined type a property's dataType may name, with its XSD
// base type; the unit each measure is counted in; and the IFC2X3 occurrences that IDS names after their type objects.
//
// Sources: the schema declarations the pinned web-ifc package ships (node_modules/web-ifc/ifc-schema.d.ts),
// and the IDS documentation's data type, unit and IFC2X3 mapping tables (../shared/data/ids/docs). Run:
//   node scripts/ids-schema-tables.js [SHARED_DIR]
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const check = args.includes('--check');
const shared = path.resolve(args.filter((a) => a !== '--check')[0] || path.join(root, '..', 'shared'));
const declarations = fs.readFileSync(path.join(root, 'node_modules/web-ifc/ifc-schema.d.ts'), 'utf8');
const webIfcVersion = require(path.join(root, 'node_modules/web-ifc/package.json')).version;
const docs = path.join(shared, 'data/ids/docs');

// namespace NAME { ... } blocks of the declarations, each cut into its classes and type aliases.
function readNamespace(name) {
  const start = declarations.indexOf(`export declare namespace ${name} {`);
  if (start < 0) throw new Error(`no namespace ${name} in ifc-schema.d.ts`);
  const end = declarations.indexOf('\n}', start);
  const body = declarations.slice(start, end).split('\n');
  const classes = new Map(); // name -> {parent, fields: [[name, type]], statics, value}
  const aliases = new Map(); // name -> type text
  let current = null;
  for (const line of body) {
    let m;
    if ((m = line.match(/^    class (\w+)(?: extends (\w+))? \{/))) {
      current = { name: m[1], parent: m[2] || '', fields: [], statics: 0, value: '' };
      classes.set(m[1], current);
    } else if ((m = line.match(/^    type (\w+) = (.*);$/))) {
      aliases.set(m[1], m[2]);
    } else if (current && (m = line.match(/^        static (\w+): any;/))) {
      current.statics++;
    } else if (current && (m = line.match(/^        value: (.*);$/))) {
      current.value = m[1];
    } else if (current && (m = line.match(/^        constructor\((.*)\);$/))) {
      // The constructor takes the explicit attributes in order; the fields also list inverse ones.
      for (const param of m[1].split(/, (?=\w+: )/)) {
        const colon = param.indexOf(': ');
        if (colon > 0) current.fields.push([param.slice(0, colon), param.slice(colon + 2)]);
      }
    } else if (line.startsWith('    }')) {
      current = null;
    }
  }
  return { classes, aliases };
}

// The XSD base type of each data type a property may have, per schema (DataTypes.md).
function readDataTypes() {
  const text = fs.readFileSync(path.join(docs, 'DataTypes.md'), 'utf8');
  const types = { IFC2X3: new Map(), IFC4: new Map(), IFC4X3: new Map() };
  for (const line of text.split('\n')) {
    const cells = line.split('|').map((c) => c.trim());
    if (cells.length < 6 || !/^IFC[A-Z0-9]+$/.test(cells[1])) continue;
    const base = cells[5].replace('xs:', '');
    ['IFC2X3', 'IFC4', 'IFC4X3'].forEach((schema, i) => {
      if (cells[2 + i].includes('✔')) types[schema].set(cells[1], base);
    });
  }
  return types;
}

// IFC2X3's occurrences that IDS names as IFC4 does: IDS name, occurrence, type object.
function readMappings() {
  const text = fs.readFileSync(path.join(docs, 'ifc2x3-occurrence-type-mapping-table.md'), 'utf8');
  const rows = [];
  for (const line of text.split('\n')) {
    const cells = line.split('|').map((c) => c.trim());
    if (cells.length === 3 && /^Ifc\w+$/.test(cells[0]) && /^Ifc\w+$/.test(cells[1]))
      rows.push(cells.map((c) => c.toUpperCase()));
  }
  return rows;
}

// The unit each measure is counted in, where the project's unit assignment names it (units.md).
function readMeasureUnits() {
  const text = fs.readFileSync(path.join(docs, 'units.md'), 'utf8');
  const rows = [];
  for (const line of text.split('\n')) {
    const cells = line.split('|').map((c) => c.trim());
    const m = cells.length > 7 && /^IFC[A-Z]+MEASURE$/.test(cells[1]) && cells[7].match(/^IfcUnitEnum\.(\w+)$/);
    if (m) rows.push(`${cells[1]} ${m[1]}`);
  }
  return rows;
}

// The kind of an attribute's value: e entity, x select, L aggregate, n enumeration, b boolean, l logical,
// i integer, r real, s string, o anything else.
function kindOf(type, ns, dataTypes) {
  const t = type.replace(/ \| null$/, '').trim();
  if (t.endsWith('[]') || t.startsWith('Array<')) return 'L';
  // IFC2X3's attributes of EXPRESS's own types are declared as such.
  if (t === '(Handle<boolean> | boolean)') return 'b';
  if (t === '(Handle<logical> | logical)') return 'l';
  if (t === '(Handle<string> | string)') return 's';
  if (t === '(NumberHandle | number)') return 'r';
  if (/^\(Handle<\w+> \| \w+\)$/.test(t)) return 'e';
  if (ns.aliases.has(t)) return 'x';
  const c = ns.classes.get(t);
  if (!c) return 'o';
  if (c.statics > 0) return 'n';
  const upper = t.toUpperCase();
  if (upper === 'IFCLOGICAL') return 'l';
  const base = dataTypes.get(upper);
  if (base === 'boolean' || c.value === 'boolean') return 'b';
  if (c.value === 'logical') return 'l';
  if (base === 'integer') return 'i';
  if (base === 'double' || c.parent === 'NumberHandle' || c.value === 'number') return 'r';
  if (c.value === 'string' || base === 'string') return 's';
  return 'o';
}

function isEntity(ns, name) {
  for (let c = ns.classes.get(name); c; c = ns.classes.get(c.parent))
    if (c.parent === 'IfcLineObject') return true;
  return false;
}

// One line per entity: NAME SUPERTYPE then its attributes in STEP order after those of its supertype, each
// NAME:KIND or NAME:KIND:TYPE; a supertype's attribute that this entity derives is -NAME.
function entityLines(ns, dataTypes) {
  const lines = [];
  const positions = new Map(); // entity -> attribute names in STEP order
  const order = [...ns.classes.keys()].filter((n) => isEntity(ns, n));
  const visit = (name) => {
    if (positions.has(name)) return positions.get(name);
    const c = ns.classes.get(name);
    const inherited = c.parent === 'IfcLineObject' ? [] : visit(c.parent);
    const own = new Map(c.fields);
    const items = [];
    for (const attr of inherited) if (!own.has(attr) && !attr.startsWith('-')) items.push('-' + attr);
    const names = inherited.map((a) => (own.has(a) || a.startsWith('-') ? a : '-' + a));
    for (const [field, type] of c.fields)
      if (!inherited.includes(field)) {
        const kind = kindOf(type, ns, dataTypes);
        // Simple values keep their defined type's name: a predefined property set's data types, a measure's unit.
        const named = type.replace(/ \| null$/, '').trim();
        const typeName = 'nbilrs'.includes(kind) && ns.classes.has(named) ? ':' + named.toUpperCase() : '';
        items.push(field + ':' + kind + typeName);
        names.push(field);
      }
    positions.set(name, names);
    const parent = c.parent === 'IfcLineObject' ? '-' : c.parent.toUpperCase();
    lines.push([name.toUpperCase(), parent, ...items].join(' '));
    return names;
  };
  order.forEach(visit);
  return lines.sort();
}

const dataTypes = readDataTypes();
const schemas = [['IFC2X3', 'Ifc2x3'], ['IFC4', 'Ifc4'], ['IFC4X3', 'Ifc4x3']];
let out = `// IfcSchemaTables.cpp - the IFC schemas as the IDS checker reads them. Generated by
// scripts/ids-schema-tables.js from web-ifc ${webIfcVersion}'s schema declarations and the IDS documentation's
// data type, unit and IFC2X3 mapping tables: do not edit, run the script.
#include "IfcSchemaTables.hpp"

namespace Headless::Ids::Tables {
`;
const chunk = (lines) => {
  // Raw string literals stay well below what compilers take in one piece.
  const parts = [];
  for (let i = 0; i < lines.length; i += 400) parts.push('R"(' + lines.slice(i, i + 400).join('\n') + '\n)"');
  return parts.join('\n');
};
for (const [schema, id] of schemas) {
  const ns = readNamespace(schema);
  const entities = entityLines(ns, dataTypes[schema]);
  const types = [...dataTypes[schema].entries()].sort().map(([n, b]) => `${n} ${b}`);
  out += `\nconst char* const ${id}Entities =\n${chunk(entities)};\n`;
  out += `const char* const ${id}DataTypes =\n${chunk(types)};\n`;
}
const mappings = readMappings().map((r) => r.join(' '));
out += `\nconst char* const Ifc2x3TypeMappings =\n${chunk(mappings)};\n`;
out += `\nconst char* const MeasureUnits =\n${chunk(readMeasureUnits())};\n\n} // namespace Headless::Ids::Tables\n`;
const target = path.join(root, 'HeadlessHost/Ids/IfcSchemaTables.cpp');
if (check) {
  if (fs.readFileSync(target, 'utf8') !== out) {
    console.error(`${target} is not what scripts/ids-schema-tables.js makes of its sources: run it again`);
    process.exit(1);
  }
  console.log('the schema tables are current');
} else {
  fs.writeFileSync(target, out);
}
