// bcfjs-read.js - reads a BCF archive with bcf-js, an independent reader, and checks its topics, their
// components and cameras: node bcfjs-read.js FILE TOPICS IFCGUID=X,Y ... (a topic whose first component is
// IFCGUID has an orthogonal camera looking straight down over X, Y).
'use strict';
const fs = require('fs');
const { BcfReader } = require('@parametricos/bcf-js');

async function main() {
  const [file, topics, ...expected] = process.argv.slice(2);
  const bytes = fs.readFileSync(file);
  const reader = new BcfReader();
  await reader.read(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  if (!reader.project) throw new Error(`${file}: bcf-js does not read it`);
  const errors = [];
  const markups = reader.project.markups;
  if (markups.length !== Number(topics)) errors.push(`${markups.length} topics, expected ${topics}`);
  const byComponent = {};
  for (const m of markups) {
    const t = m.topic;
    if (!t.title || !t.topic_type || !t.topic_status || !t.creation_author) errors.push(`topic ${t.guid}: ${JSON.stringify(t)}`);
    if (m.viewpoints.length !== 1) errors.push(`topic "${t.title}": ${m.viewpoints.length} viewpoints`);
    for (const v of m.viewpoints) {
      const selected = (v.components && v.components.selection) || [];
      if (!selected.length) errors.push(`topic "${t.title}": no component selected`);
      for (const c of selected) if (!/^[0-9A-Za-z_$]{22}$/.test(c.ifc_guid)) errors.push(`topic "${t.title}": component ${c.ifc_guid}`);
      if (selected.length) byComponent[selected[0].ifc_guid] = { title: t.title, camera: v.orthogonal_camera };
      if (!(await v.getSnapshot())) errors.push(`topic "${t.title}": no snapshot`);
    }
  }
  for (const pair of expected) {
    const [guid, at] = pair.split('=');
    const [x, y] = at.split(',').map(Number);
    const topic = byComponent[guid];
    if (!topic) { errors.push(`no topic on ${guid} (${Object.keys(byComponent)})`); continue; }
    const c = topic.camera;
    if (!c) { errors.push(`topic "${topic.title}": no orthogonal camera`); continue; }
    const p = c.camera_view_point, d = c.camera_direction;
    if (Math.abs(p.x - x) > 1e-9 || Math.abs(p.y - y) > 1e-9) errors.push(`topic "${topic.title}": camera over ${p.x}, ${p.y}`);
    if (d.x !== 0 || d.y !== 0 || d.z !== -1) errors.push(`topic "${topic.title}": camera looks ${JSON.stringify(d)}`);
    if (!(c.view_to_world_scale > 0)) errors.push(`topic "${topic.title}": view to world scale ${c.view_to_world_scale}`);
  }
  if (errors.length) {
    console.error(errors.join('\n'));
    process.exit(1);
  }
  console.log(`bcf-js read ${file}: ${markups.length} topics: ${markups.map((m) => m.topic.title).join('; ')}`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
