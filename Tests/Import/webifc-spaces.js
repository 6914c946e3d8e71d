// webifc-spaces.js - reads an IFC file's storeys, spaces and their floor areas with web-ifc, an independent
// reader, and compares them with the project the import made of the same file:
// node webifc-spaces.js FILE.ifc PROJECT.json [SCHEMA] (SCHEMA: what web-ifc must find the file's to be).
'use strict';
const fs = require('fs');
const path = require('path');
const WebIFC = require('web-ifc');

const prefixes = { MILLI: 1e-3, CENTI: 1e-2, DECI: 1e-1, KILO: 1e3 };

function lengthUnit(api, model) {
  const ids = api.GetLineIDsWithType(model, WebIFC.IFCSIUNIT);
  for (let i = 0; i < ids.size(); ++i) {
    const unit = api.GetLine(model, ids.get(i));
    if (unit.UnitType && unit.UnitType.value === 'LENGTHUNIT')
      return unit.Prefix && unit.Prefix.value ? prefixes[unit.Prefix.value] : 1;
  }
  return 1;
}

async function main() {
  const [file, projectFile, schema] = process.argv.slice(2);
  const api = new WebIFC.IfcAPI();
  api.SetWasmPath(path.dirname(require.resolve('web-ifc')) + '/', true);
  await api.Init();
  const model = api.OpenModel(new Uint8Array(fs.readFileSync(file)), { COORDINATE_TO_ORIGIN: false });
  if (model < 0) throw new Error(`${file}: web-ifc does not open it`);
  const errors = [];
  if (schema && api.GetModelSchema(model) !== schema) errors.push(`schema ${api.GetModelSchema(model)}, expected ${schema}`);
  const metres = lengthUnit(api, model);
  const storeys = {};
  const storeyIds = api.GetLineIDsWithType(model, WebIFC.IFCBUILDINGSTOREY);
  for (let i = 0; i < storeyIds.size(); ++i) {
    const s = api.GetLine(model, storeyIds.get(i));
    storeys[s.expressID] = { name: s.Name.value, level: s.Elevation.value * metres };
  }
  const storeyOf = {};
  const rels = api.GetLineIDsWithType(model, WebIFC.IFCRELAGGREGATES);
  for (let i = 0; i < rels.size(); ++i) {
    const rel = api.GetLine(model, rels.get(i));
    if (rel.RelatingObject.value in storeys)
      for (const child of rel.RelatedObjects) storeyOf[child.value] = storeys[rel.RelatingObject.value].name;
  }
  const spaces = {};
  const spaceIds = api.GetLineIDsWithType(model, WebIFC.IFCSPACE);
  for (let i = 0; i < spaceIds.size(); ++i) {
    const id = spaceIds.get(i);
    const space = api.GetLine(model, id);
    const sets = await api.properties.getPropertySets(model, id, true);
    const qto = sets.find((s) => s.Name && s.Name.value === 'Qto_SpaceBaseQuantities');
    const area = (name) => {
      const q = qto && qto.Quantities.find((x) => x.Name.value === name);
      return q ? q.AreaValue.value : null;
    };
    spaces[space.Name.value] = { storey: storeyOf[id], gross: area('GrossFloorArea'), net: area('NetFloorArea') };
  }
  api.CloseModel(model);

  const project = JSON.parse(fs.readFileSync(projectFile, 'utf8'));
  const stories = {};
  for (const story of project.stories) stories[story.index] = story;
  const read = Object.values(storeys).map((s) => `${s.name}@${s.level.toFixed(3)}`).sort();
  const imported = project.stories.map((s) => `${s.name}@${s.level.toFixed(3)}`).sort();
  if (JSON.stringify(read) !== JSON.stringify(imported))
    errors.push(`storeys ${JSON.stringify(read)}, imported ${JSON.stringify(imported)}`);
  const zones = project.zones || [];
  if (zones.length !== Object.keys(spaces).length)
    errors.push(`${Object.keys(spaces).length} spaces, imported ${zones.length} zones`);
  for (const zone of zones) {
    const space = spaces[zone.number];
    if (!space) {
      errors.push(`zone ${zone.number}: web-ifc reads no such space`);
      continue;
    }
    if (stories[zone.story].name !== space.storey)
      errors.push(`space ${zone.number}: on ${space.storey}, imported on ${stories[zone.story].name}`);
    const near = (a, b) => a !== null && Math.abs(a - b) < 1e-9;
    if (!near(space.gross, zone.areas[0]) || !near(space.net, zone.areas[1]))
      errors.push(`space ${zone.number}: ${space.gross}/${space.net} m2, imported ${zone.areas[0]}/${zone.areas[1]}`);
  }
  if (errors.length) {
    console.error(errors.join('\n'));
    process.exit(1);
  }
  console.log(`web-ifc read ${file}: ${read.length} storeys, ${zones.length} spaces, as imported`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
