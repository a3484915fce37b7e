#!/usr/bin/python3
"""Writes the region flag drawings of the statistics page as SVG files beside this script.

Each drawing is this project's own: three bands in the region's two colours around a white band, and a
round medallion with a simple emblem of the region. barchasi.svg (all regions) rings the medallion with
every region's colour. Render them with render_flags.cpp (see there).
"""
import math
import os

W, H = 600, 400

# name: (top band, bottom band, emblem colour, emblem)
REGIONS = {
    "andijon": ("#2E7D32", "#1565C0", "#C62828", "pomegranate"),
    "buxoro": ("#00838F", "#6D4C41", "#8D6E63", "minaret"),
    "fargona": ("#6A1B9A", "#00897B", "#8E24AA", "silk"),
    "jizzax": ("#37474F", "#558B2F", "#455A64", "mountains"),
    "xorazm": ("#EF6C00", "#4E342E", "#A1887F", "fortress"),
    "namangan": ("#AD1457", "#2E7D32", "#D81B60", "flower"),
    "navoiy": ("#283593", "#00695C", "#3949AB", "gem"),
    "qashqadaryo": ("#BF360C", "#F9A825", "#E64A19", "flame"),
    "samarqand": ("#0277BD", "#00ACC1", "#0288D1", "dome"),
    "sirdaryo": ("#1565C0", "#7CB342", "#1E88E5", "river"),
    "surxondaryo": ("#F57F17", "#C62828", "#FB8C00", "sun"),
    "toshkent": ("#00ADB5", "#1A237E", "#00838F", "tower"),
    "qoraqalpogiston": ("#0097A7", "#FBC02D", "#00838F", "boat"),
}


def star(cx, cy, r_out, r_in, points, rotation=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + i * 180 / points)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


def emblem(kind, colour):
    c = colour
    if kind == "pomegranate":
        return (f'<circle cx="300" cy="212" r="46" fill="{c}"/>'
                f'<polygon points="280,172 288,150 300,166 312,150 320,172" fill="{c}"/>'
                '<circle cx="288" cy="200" r="9" fill="#FFFFFF" opacity="0.45"/>')
    if kind == "minaret":
        return (f'<rect x="284" y="150" width="32" height="110" rx="4" fill="{c}"/>'
                f'<rect x="276" y="150" width="48" height="14" rx="3" fill="{c}"/>'
                f'<path d="M284 150 Q300 118 316 150 Z" fill="{c}"/>'
                '<rect x="284" y="190" width="32" height="6" fill="#FFFFFF" opacity="0.5"/>'
                '<rect x="284" y="222" width="32" height="6" fill="#FFFFFF" opacity="0.5"/>')
    if kind == "silk":
        waves = []
        for i, y in enumerate((170, 200, 230)):
            waves.append(f'<path d="M240 {y} Q270 {y - 22} 300 {y} T360 {y}" stroke="{c}" stroke-width="12" '
                         f'fill="none" stroke-linecap="round" opacity="{1 - i * 0.2:.1f}"/>')
        return "".join(waves)
    if kind == "mountains":
        return (f'<polygon points="230,250 280,160 330,250" fill="{c}"/>'
                f'<polygon points="280,250 330,180 375,250" fill="{c}" opacity="0.75"/>'
                '<polygon points="266,186 280,160 294,186 287,182 280,190 273,182" fill="#FFFFFF"/>')
    if kind == "fortress":
        teeth = "".join(f'<rect x="{244 + i * 24}" y="164" width="14" height="18" fill="{c}"/>' for i in range(5))
        return (teeth + f'<rect x="244" y="180" width="110" height="72" fill="{c}"/>'
                '<path d="M286 252 V222 Q299 206 312 222 V252 Z" fill="#FFFFFF"/>')
    if kind == "flower":
        petals = "".join(
            f'<ellipse cx="300" cy="172" rx="18" ry="30" fill="{c}" transform="rotate({i * 72} 300 205)"/>'
            for i in range(5))
        return petals + '<circle cx="300" cy="205" r="15" fill="#F9A825"/>'
    if kind == "gem":
        return (f'<polygon points="256,184 276,158 324,158 344,184 300,252" fill="{c}"/>'
                '<polygon points="256,184 344,184 300,252" fill="#FFFFFF" opacity="0.25"/>'
                '<polyline points="276,158 290,184 300,158 310,184 324,158" stroke="#FFFFFF" stroke-width="3" '
                'fill="none" opacity="0.6"/>')
    if kind == "flame":
        return (f'<path d="M300 148 C330 186 346 206 332 236 C322 258 278 258 268 236 C256 210 276 196 286 176 '
                f'C290 196 298 204 306 206 C312 188 308 168 300 148 Z" fill="{c}"/>'
                '<path d="M300 206 C314 222 316 236 306 246 C298 252 288 246 288 236 C288 226 296 220 300 206 Z" '
                'fill="#FFD54F"/>')
    if kind == "dome":
        return (f'<path d="M250 214 Q250 150 300 146 Q350 150 350 214 Z" fill="{c}"/>'
                f'<rect x="242" y="214" width="116" height="38" rx="3" fill="{c}" opacity="0.85"/>'
                f'<rect x="296" y="128" width="8" height="20" fill="{c}"/>'
                '<path d="M290 252 V232 Q300 220 310 232 V252 Z" fill="#FFFFFF"/>')
    if kind == "river":
        return (f'<circle cx="300" cy="172" r="22" fill="#F9A825"/>'
                f'<path d="M236 214 Q268 196 300 214 T364 214" stroke="{c}" stroke-width="12" fill="none" '
                'stroke-linecap="round"/>'
                f'<path d="M236 242 Q268 224 300 242 T364 242" stroke="{c}" stroke-width="12" fill="none" '
                'stroke-linecap="round" opacity="0.7"/>')
    if kind == "sun":
        rays = "".join(
            f'<rect x="296" y="138" width="8" height="26" rx="4" fill="{c}" transform="rotate({i * 30} 300 200)"/>'
            for i in range(12))
        return rays + f'<circle cx="300" cy="200" r="30" fill="{c}"/>'
    if kind == "tower":
        return (f'<polygon points="292,252 300,136 308,252" fill="{c}"/>'
                f'<circle cx="300" cy="182" r="16" fill="{c}"/>'
                f'<rect x="270" y="246" width="60" height="8" rx="3" fill="{c}"/>'
                '<circle cx="300" cy="182" r="6" fill="#FFFFFF" opacity="0.6"/>')
    if kind == "boat":
        return (f'<polygon points="304,146 304,226 352,226" fill="{c}"/>'
                f'<polygon points="296,160 296,226 256,226" fill="{c}" opacity="0.7"/>'
                f'<path d="M244 232 H356 L338 254 H262 Z" fill="{c}"/>')
    raise ValueError(kind)


def flag(top, bottom, medallion_ring, inner):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">
  <defs>
    <clipPath id="card"><rect x="0" y="0" width="{W}" height="{H}" rx="28"/></clipPath>
    <linearGradient id="shine" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.18"/>
      <stop offset="0.5" stop-color="#FFFFFF" stop-opacity="0"/>
      <stop offset="1" stop-color="#000000" stop-opacity="0.12"/>
    </linearGradient>
  </defs>
  <g clip-path="url(#card)">
    <rect x="0" y="0" width="{W}" height="140" fill="{top}"/>
    <rect x="0" y="140" width="{W}" height="8" fill="#D32F2F"/>
    <rect x="0" y="148" width="{W}" height="104" fill="#FFFFFF"/>
    <rect x="0" y="252" width="{W}" height="8" fill="#D32F2F"/>
    <rect x="0" y="260" width="{W}" height="140" fill="{bottom}"/>
    <circle cx="300" cy="200" r="96" fill="{medallion_ring}"/>
    <circle cx="300" cy="200" r="82" fill="#FFFFFF"/>
    {inner}
    <rect x="0" y="0" width="{W}" height="{H}" fill="url(#shine)"/>
  </g>
</svg>
'''


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (top, bottom, colour, kind) in REGIONS.items():
        with open(os.path.join(here, name + ".svg"), "w") as out:
            out.write(flag(top, bottom, top, emblem(kind, colour)))
    # All regions: every region's colour as a dot on the ring, a star of the whole country inside.
    dots = []
    for i, (top, _bottom, _colour, _kind) in enumerate(REGIONS.values()):
        a = math.radians(-90 + i * 360 / len(REGIONS))
        dots.append(f'<circle cx="{300 + 89 * math.cos(a):.1f}" cy="{200 + 89 * math.sin(a):.1f}" r="11" '
                    f'fill="{top}" stroke="#FFFFFF" stroke-width="3"/>')
    inner = (f'<polygon points="{star(300, 200, 52, 22, 8)}" fill="#00ADB5"/>'
             '<circle cx="300" cy="200" r="14" fill="#FFFFFF"/>')
    svg = flag("#0A6A78", "#2E7D32", "#1E88E5", inner + "".join(dots))
    with open(os.path.join(here, "barchasi.svg"), "w") as out:
        out.write(svg)


if __name__ == "__main__":
    main()
