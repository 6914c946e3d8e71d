// webifc-read.js - reads an IFC file with web-ifc, an independent reader, and checks the units written
// into it: node webifc-read.js FILE ZONE=TOTAL ... (each zone's name and its property set's total).
'use strict';
const fs = require('fs');
const path = require('path');
const WebIFC = require('web-ifc');

async function main() {
  const [file, ...expected] = process.argv.slice(2);
  const api = new WebIFC.IfcAPI();
  api.SetWasmPath(path.dirname(require.resolve('web-ifc')) + '/', true);
  await api.Init();
  const errors = [];
  const model = api.OpenModel(new Uint8Array(fs.readFileSync(file)), { COORDINATE_TO_ORIGIN: false });
  if (model < 0) throw new Error(`${file}: web-ifc does not open it`);
  const zones = {};
  const ids = api.GetLineIDsWithType(model, WebIFC.IFCZONE);
  for (let i = 0; i < ids.size(); ++i) {
    const zone = api.GetLine(model, ids.get(i), true);
    const name = zone.Name && zone.Name.value;
    const sets = await api.properties.getPropertySets(model, ids.get(i), true);
    const units = sets.find((s) => s.Name && s.Name.value === 'Flatcard_UnitAreas');
    const total = units && units.HasProperties.find((p) => p.Name.value === 'Total');
    zones[name] = total ? total.NominalValue.value : null;
  }
  const spaces = api.GetLineIDsWithType(model, WebIFC.IFCSPACE).size();
  const groups = api.GetLineIDsWithType(model, WebIFC.IFCRELASSIGNSTOGROUP).size();
  for (const pair of expected) {
    const [name, total] = pair.split('=');
    if (!(name in zones)) errors.push(`no zone ${name} (zones: ${JSON.stringify(zones)})`);
    else if (Math.abs(zones[name] - Number(total)) > 1e-9) errors.push(`zone ${name}: total ${zones[name]}, expected ${total}`);
  }
  if (Object.keys(zones).length !== expected.length) errors.push(`zones ${JSON.stringify(zones)}`);
  api.CloseModel(model);
  if (errors.length) {
    console.error(errors.join('\n'));
    process.exit(1);
  }
  console.log(`web-ifc read ${file}: ${spaces} spaces, ${groups} groups, zones ${JSON.stringify(zones)}`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
