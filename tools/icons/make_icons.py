#!/usr/bin/env python3
"""Writes assets/icons/*.svg from two open icon sets installed with npm.

    mkdir -p /tmp/icons && cd /tmp/icons
    npm install @iconify-json/game-icons @tabler/icons
    python3 tools/icons/make_icons.py --npm /tmp/icons/node_modules

Every icon is written single-coloured in white, so the client can tint it
(it renders the SVG and colours it with a source-in fill). Sources and
licences: assets/ICONS.md.
"""

import argparse
import json
import pathlib
import re
import sys

# Our name -> source. "gi:<name>" is a Game Icons glyph (CC BY 3.0),
# "tb:outline/<name>" or "tb:filled/<name>" a Tabler icon (MIT).
ICONS = {
    # navigation and status
    "nav_alert": "tb:outline/alert-triangle",
    "nav_alliance": "tb:outline/users-group",
    "nav_anomaly": "gi:vortex",
    "nav_back": "tb:outline/chevron-left",
    "nav_bounty": "tb:outline/crosshair",
    "nav_build": "tb:outline/hammer",
    "nav_chronicle": "tb:outline/book",
    "nav_clock": "tb:outline/clock",
    "nav_close": "tb:outline/x",
    "nav_debris": "tb:outline/meteor",
    "nav_event": "tb:outline/calendar-event",
    "nav_fleet": "tb:outline/rocket",
    "nav_galaxy": "gi:galaxy",
    "nav_honor": "tb:outline/medal",
    "nav_lock": "tb:outline/lock",
    "nav_mail": "tb:outline/mail",
    "nav_market": "tb:outline/arrows-exchange",
    "nav_menu": "tb:outline/menu-2",
    "nav_missions": "tb:outline/list-check",
    "nav_next": "tb:outline/chevron-right",
    "nav_planet": "tb:outline/planet",
    "nav_research": "tb:outline/flask",
    "nav_settings": "tb:outline/settings",
    "nav_shipyard": "tb:outline/building-factory-2",
    "nav_star": "tb:outline/star",
    "nav_station": "tb:outline/satellite",
    "nav_trophy": "tb:outline/trophy",
    # resources
    "res_ore": "gi:ore",
    "res_silicon": "gi:crystal-cluster",
    "res_helium": "gi:bubbles",
    "res_energy": "tb:filled/bolt",
    # buildings
    "oreMine": "gi:mine-wagon",
    "siliconMine": "gi:crystal-growth",
    "heliumExtractor": "gi:oil-pump",
    "solarPlant": "gi:solar-power",
    "fusionReactor": "gi:reactor",
    "oreStorage": "gi:warehouse",
    "siliconStorage": "gi:crystal-bars",
    "heliumStorage": "gi:fuel-tank",
    "commandCenter": "gi:control-tower",
    "researchLab": "gi:microscope",
    "shipyard": "gi:cargo-crane",
    "bunker": "gi:bunker",
    "sensorPhalanx": "gi:radar-dish",
    "jumpGate": "gi:star-gate",
    "orbitalStation": "gi:defense-satellite",
    # research
    "energyTech": "gi:power-lightning",
    "laserTech": "gi:laser-precision",
    "ionTech": "gi:atom",
    "plasmaTech": "gi:plasma-bolt",
    "combustionDrive": "gi:rocket-thruster",
    "impulseDrive": "gi:rocket-flight",
    "hyperDrive": "gi:portal",
    "weaponsTech": "gi:ray-gun",
    "shieldTech": "gi:energy-shield",
    "armorTech": "gi:armor-upgrade",
    "espionageTech": "gi:spyglass",
    "computerTech": "gi:processor",
    "astrophysics": "gi:telescope",
    # ships
    "smallCargo": "gi:apollo-capsule",
    "largeCargo": "gi:space-shuttle",
    "lightFighter": "gi:light-fighter",
    "heavyFighter": "gi:heavy-fighter",
    "cruiser": "gi:interceptor-ship",
    "battleship": "gi:spaceship",
    "colonyShip": "gi:habitat-dome",
    "recycler": "gi:recycle",
    "probe": "gi:satellite",
    # defences
    "rocketLauncher": "gi:missile-launcher",
    "laserTurret": "gi:laser-turret",
    "ionCannon": "gi:ion-cannon-blast",
    "plasmaCannon": "gi:lucifer-cannon",
    "smallShield": "gi:lightning-dome",
    # further type ids a full game server sends
    "allianceDepot": "gi:warehouse",
    "orbitalDock": "gi:orbit",
    "naniteFactory": "gi:circuitry",
    "terraformer": "gi:earth-america",
    "missileSilo": "gi:rocket",
    "researchNetwork": "gi:hive-mind",
    "gravitonTech": "gi:atom",
    "hyperspaceTech": "gi:portal",
    "battlecruiser": "gi:jet-fighter",
    "bomber": "gi:bomber",
    "destroyer": "gi:strafe",
    "reaper": "gi:grim-reaper",
    "pathfinder": "gi:compass",
    "heavyLaser": "gi:laser-blast",
    "gaussCannon": "gi:cannon",
    "plasmaTurret": "gi:plasma-bolt",
    "largeShield": "gi:energy-shield",
}

WHITE = "#ffffff"


def game_icon(data, name):
    icons = data["icons"]
    if name not in icons:
        alias = data.get("aliases", {}).get(name)
        if not alias:
            raise KeyError(name)
        name = alias["parent"]
    icon = icons[name]
    w = icon.get("width", data.get("width", 512))
    h = icon.get("height", data.get("height", 512))
    body = icon["body"].replace("currentColor", WHITE)
    if "fill=" not in body:
        body = f'<g fill="{WHITE}">{body}</g>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{body}</svg>\n')


def tabler_icon(root, rel):
    text = (root / "icons" / f"{rel}.svg").read_text(encoding="utf-8")
    text = text.replace("currentColor", WHITE)
    # The class names and the invisible bounding path add nothing here.
    text = re.sub(r'\s*class="[^"]*"', "", text)
    text = re.sub(r'\s*<path stroke="none" d="M0 0h24v24H0z" fill="none"\s*/>', "", text)
    text = re.sub(r"\s+", " ", text).replace("> <", "><").strip()
    return text + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--npm", required=True, help="node_modules folder holding both icon sets")
    parser.add_argument("--out", default=str(pathlib.Path(__file__).resolve().parents[2] / "assets" / "icons"))
    parser.add_argument("--check", action="store_true",
                        help="only report names of assets/i18n/de.tsv (B_, R_, U_) without an icon")
    args = parser.parse_args()

    out = pathlib.Path(args.out)
    if args.check:
        return check(out)

    npm = pathlib.Path(args.npm)
    game = json.loads((npm / "@iconify-json" / "game-icons" / "icons.json").read_text(encoding="utf-8"))
    tabler = npm / "@tabler" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    for ours, source in sorted(ICONS.items()):
        kind, name = source.split(":", 1)
        svg = game_icon(game, name) if kind == "gi" else tabler_icon(tabler, name)
        (out / f"{ours}.svg").write_text(svg, encoding="utf-8")
    print(f"wrote {len(ICONS)} icons to {out}")
    return check(out)


def check(out):
    tsv = out.parents[0] / "i18n" / "de.tsv"
    missing = []
    if tsv.exists():
        for line in tsv.read_text(encoding="utf-8").splitlines():
            key = line.split("\t", 1)[0]
            m = re.match(r"^(B|R|U)_([A-Za-z0-9]+)$", key)
            if m and not (out / f"{m.group(2)}.svg").exists():
                missing.append(m.group(2))
    for name in missing:
        print(f"no icon for type id {name}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
