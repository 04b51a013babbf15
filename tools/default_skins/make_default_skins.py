#!/usr/bin/env python3
"""Writes the factory default skin of each build, data/<Name>/Skins/default.xml, and the images it uses.

    make_default_skins.py AU_HOST BUNDLES_FOLDER DATA_FOLDER

The parameters come from `au-host info` of each deliverable: input parameters (in order, dsp.input<N>) get a
control each, output parameters (the "OUT:" names, dsp.output<N>) a meter each. The controls and meters of a
band ("B<n> ...", and the crossover "Freq n-m" and "Slope n-m" above it) share the band's row; the others form
the first row; every row has as many control columns as the widest, so that the meters line up, and each
band's row ends with the band's four plug-in slot buttons (the "load_plugin_action" of
dsp.input_property<4 (band - 1) + slot - 1>, labelled with the slot's name). A band at or above "Bands" is
dimmed by a veil over its row. Above the rows, the response curves (the total and the bands') and the
analyser's spectrum (the last output curves) share one graph on a logarithmic frequency axis, with the
frequency labels under it and the response's dB labels at its left; above the graph, a bar with the presets
button ("OpenPresetsMenu"), the current preset's modified mark and name, the VST plug-ins folder button (a
"DisplayFolderSelectDialog" on the global model's "vst_plugins_path") and the main menu button ("OpenMenu").
Two-state parameters ("Off"/"On") are buttons, the peak-reset parameters momentary switches, everything else
knobs turning continuously (the fine drag with Shift stays); each control shows its value under it, and a
click on its label opens its MIDI and automation menu ("Show_dsp.input<N>_ControlSetup"). Every image
control has an image for each of its states (normal, "_hover", "_focus", "_pushed", "_disabled"). The images
are drawn here (plain PNG writer, 4 x 4 supersampling).
"""

import math
import os
import re
import struct
import subprocess
import sys
import zlib

BUILDS = {
    # name: (output curves before the spectrum, spectrum curves)
    "TolvaneMixerMono": (8, 1),
    "TolvaneMixerDual": (9, 2),
    "TolvaneMixerStereo": (9, 2),
}
TOTAL_CURVES = {"TolvaneMixerMono": 1, "TolvaneMixerDual": 2, "TolvaneMixerStereo": 2}

MARGIN = 8
SPACING = 6
GRAPH_HEIGHT = 140
SCALE_HEIGHT = 12  # the frequency labels under the graph
CELL_WIDTH = 68
HEADER_WIDTH = 24
KNOB = 32
KNOB_FRAMES = 61  # 4.5 degrees a frame; the value itself is continuous
SWITCH_W, SWITCH_H = 28, 16
TEXT_HEIGHT = 12
CELL_HEIGHT = KNOB + 1 + TEXT_HEIGHT + 1 + TEXT_HEIGHT  # control, value, label
METER_W, METER_H = 6, CELL_HEIGHT
METER_SPACING = 2
BUTTON_W, BUTTON_H = 24, 18
BAR_HEIGHT = BUTTON_H
NAME_WIDTH = 240
MARK_WIDTH = 8
GRAPH_DB = 24  # the response shown from -24 to +24 dB
DB_STEP = 6  # a dB grid line and label every DB_STEP dB
DB_SCALE_W = 30  # the dB labels' column
DB_SCALE_SPACING = 4
DB_RULER_MARGIN = 7  # half a dB label's text box (14 rows): the end labels fit inside the ruler
DB_INK_DROP = 3  # the rows by which a label's figures lie below the middle of its text box
PLOT_TOP = DB_RULER_MARGIN + 1 + DB_INK_DROP  # the plot's first row: level with the top dB label's figures
PLOT_HEIGHT = GRAPH_HEIGHT - PLOT_TOP  # the frequency labels' row follows
F_LOW, F_HIGH = 20.0, 22000.0  # the frequency axis
FREQUENCY_MARKS = ((50, "50 Hz"), (100, "100 Hz"), (200, "200 Hz"), (500, "500 Hz"), (1000, "1 kHz"),
                   (2000, "2 kHz"), (5000, "5 kHz"), (10000, "10 kHz"))
FREQUENCY_LABEL_W = 44

SLOTS = 4  # plug-in slots a band
SLOT_W, SLOT_H = 84, 21
SLOT_SPACING = 4
SLOT_GRID_W = 2 * SLOT_W + SLOT_SPACING
NO_POSITION = 9999999  # a stored editor window position meaning "none"

BAND_COLOURS = ["#E0604C", "#E0A040", "#D0D048", "#60C060", "#40B0C8", "#6080E0", "#B070D0"]

# The widget states an image is drawn for, with the file suffix of each.
STATES = (("normal", ""), ("hover", "_hover"), ("focus", "_focus"), ("pushed", "_pushed"), ("disabled", "_disabled"))


# ---- images ----

def write_png(path, width, height, pixels, alpha=False):
    """pixels: rows of (r, g, b) tuples (r, g, b, a with alpha), 0..255."""
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


BACKGROUND = hex_colour("#1C2024")


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, alpha) or None at a point of the picture; 4 x 4 samples a pixel over the
    background."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    x, y = px + (sx + 0.5) / 4, py + (sy + 0.5) / 4
                    colour = list(BACKGROUND)
                    for layer in shade(x, y):
                        r, g, b, a = layer
                        colour = [colour[0] * (1 - a) + r * a, colour[1] * (1 - a) + g * a, colour[2] * (1 - a) + b * a]
                    for i in range(3):
                        acc[i] += colour[i]
            row.append(tuple(int(round(v / 16)) for v in acc))
        rows.append(row)
    return rows


# The ring and pointer of each knob state: the ring lights up under the pointer and more while dragged;
# focus keeps a lighter ring; disabled is dim.
KNOB_LOOKS = {
    "normal": ((0x4A, 0x52, 0x5A), (0xF0, 0xC0, 0x20)),
    "hover": ((0x78, 0x84, 0x90), (0xF0, 0xC0, 0x20)),
    "focus": ((0x5E, 0x68, 0x72), (0xF0, 0xC0, 0x20)),
    "pushed": ((0x90, 0x9C, 0xA8), (0xFF, 0xD8, 0x50)),
    "disabled": ((0x34, 0x3A, 0x40), (0x70, 0x64, 0x38)),
}


def knob_frame(position, look):
    ring, ink = KNOB_LOOKS[look]
    centre = KNOB / 2
    angle = math.radians(-135 + 270 * position)  # from straight up, clockwise
    ux, uy = math.sin(angle), -math.cos(angle)
    def shade(x, y):
        dx, dy = x - centre, y - centre
        r = math.hypot(dx, dy)
        layers = []
        if r <= 15:
            layers.append(ring + (1.0,))
        if r <= 12.5:
            layers.append((0x2C, 0x32, 0x38, 1.0))
        # The pointer: a 3-pixel line from 4 to 12 pixels out along the angle.
        along = dx * ux + dy * uy
        across = abs(-dx * uy + dy * ux)
        if 4 <= along <= 12 and across <= 1.5:
            layers.append(ink + (1.0,))
        return layers
    return render(KNOB, KNOB, shade)


# The border of a switch or button plate in each state.
EDGES = {"normal": (0x4A, 0x52, 0x5A), "hover": (0x78, 0x84, 0x90), "focus": (0x5E, 0x68, 0x72),
         "pushed": (0x90, 0x9C, 0xA8), "disabled": (0x34, 0x3A, 0x40)}


def switch_frame(on, look):
    edge = EDGES[look]
    lit = (0x70, 0x64, 0x38) if look == "disabled" else (0xF0, 0xC0, 0x20)
    def shade(x, y):
        layers = []
        if 1 <= x <= SWITCH_W - 1 and 1 <= y <= SWITCH_H - 1:
            layers.append(edge + (1.0,))
        if 3 <= x <= SWITCH_W - 3 and 3 <= y <= SWITCH_H - 3:
            layers.append((lit if on else (0x2C, 0x32, 0x38)) + (1.0,))
        return layers
    return render(SWITCH_W, SWITCH_H, shade)


def reset_frame(look):
    dot = {"normal": (0x4A, 0x52, 0x5A), "hover": (0x78, 0x84, 0x90), "focus": (0x5E, 0x68, 0x72),
           "pushed": (0xE0, 0x60, 0x4C), "disabled": (0x34, 0x3A, 0x40)}[look]
    def shade(x, y):
        if math.hypot(x - SWITCH_W / 2, y - SWITCH_H / 2) <= 6.5:
            return [dot + (1.0,)]
        return []
    return render(SWITCH_W, SWITCH_H, shade)


def meter_frame(lit, disabled=False):
    def grey(colour):
        level = sum(colour) // 3
        return (level // 2, level // 2, level // 2) if disabled else colour
    def shade(x, y):
        if not lit:
            return [grey((0x2C, 0x32, 0x38)) + (1.0,)]
        level = 1.0 - y / METER_H  # 0 at the bottom
        if level > 0.85:
            return [grey((0xE0, 0x50, 0x40)) + (1.0,)]
        if level > 0.65:
            return [grey((0xE0, 0xC0, 0x30)) + (1.0,)]
        return [grey((0x50, 0xC0, 0x60)) + (1.0,)]
    return render(METER_W, METER_H, shade)


def bar_button_frame(glyph, state):
    """The bar's buttons: a plate (lighter under the pointer, lit when pushed) with a list glyph (presets),
    a folder or three dots (menu)."""
    plate = {"normal": (0x2C, 0x32, 0x38), "hover": (0x3A, 0x42, 0x4A), "focus": (0x2C, 0x32, 0x38),
             "pushed": (0x4A, 0x52, 0x5A), "disabled": (0x24, 0x28, 0x2C)}[state]
    ink = {"pushed": (0xF0, 0xC0, 0x20), "disabled": (0x60, 0x64, 0x68)}.get(state, (0xD8, 0xDC, 0xE0))
    edge = EDGES[state]
    def shade(x, y):
        layers = []
        if 0.5 <= x <= BUTTON_W - 0.5 and 0.5 <= y <= BUTTON_H - 0.5:
            layers.append(edge + (1.0,))
        if 1.5 <= x <= BUTTON_W - 1.5 and 1.5 <= y <= BUTTON_H - 1.5:
            layers.append(plate + (1.0,))
        if glyph == "list":
            if 7 <= x <= 17 and any(abs(y - row) <= 0.75 for row in (5.5, 9, 12.5)):
                layers.append(ink + (1.0,))
        elif glyph == "folder":
            tab = 6 <= x <= 11 and 4.5 <= y <= 6.5
            body = 6 <= x <= 18 and 6 <= y <= 13.5
            if tab or (body and not (7.5 <= x <= 16.5 and 7.5 <= y <= 12)):
                layers.append(ink + (1.0,))
        elif any(math.hypot(x - cx, y - BUTTON_H / 2) <= 1.75 for cx in (7, 12, 17)):
            layers.append(ink + (1.0,))
        return layers
    return render(BUTTON_W, BUTTON_H, shade)


def slot_frame():
    """A slot button's plate; the slot's name is written over it."""
    def shade(x, y):
        layers = []
        if 0.5 <= x <= SLOT_W - 0.5 and 0.5 <= y <= SLOT_H - 0.5:
            layers.append((0x4A, 0x52, 0x5A, 1.0))
        if 1.5 <= x <= SLOT_W - 1.5 and 1.5 <= y <= SLOT_H - 1.5:
            layers.append((0x26, 0x2C, 0x32, 1.0))
        return layers
    return render(SLOT_W, SLOT_H, shade)


def veil(width, height):
    """The veil over an inactive band's row: the background, three quarters opaque."""
    return [[BACKGROUND + (192,)] * width for _ in range(height)]


def write_images(folder, row_width):
    def path(name):
        return os.path.join(folder, name)
    for look, suffix in STATES:
        strip = []
        for i in range(KNOB_FRAMES):
            strip += knob_frame(i / (KNOB_FRAMES - 1), look)
        write_png(path("knob%s.png" % suffix), KNOB, KNOB * KNOB_FRAMES, strip)
        write_png(path("switch%s.png" % suffix), SWITCH_W, SWITCH_H * 2,
                  switch_frame(False, look) + switch_frame(True, look))
        write_png(path("reset%s.png" % suffix), SWITCH_W, SWITCH_H, reset_frame(look))
        for name, glyph in (("presets", "list"), ("menu", "dots"), ("folder", "folder")):
            write_png(path(name + suffix + ".png"), BUTTON_W, BUTTON_H, bar_button_frame(glyph, look))
    for lit, name in ((False, "meter"), (True, "meter_lit")):
        write_png(path(name + ".png"), METER_W, METER_H, meter_frame(lit))
        write_png(path(name + "_disabled.png"), METER_W, METER_H, meter_frame(lit, True))
    write_png(path("slot.png"), SLOT_W, SLOT_H, slot_frame())
    write_png(path("inactive.png"), row_width, CELL_HEIGHT, veil(row_width, CELL_HEIGHT), alpha=True)


# ---- the skin ----

def parameters(au_host, bundle):
    text = subprocess.run([au_host, "info", bundle], check=True, capture_output=True, text=True).stdout
    inputs, outputs = [], []
    for line in text.splitlines():
        m = re.match(r'\s+(\d+): "(.*)" range \S+ default \S+ "(.*)"$', line)
        if not m:
            continue
        name, shown = m.group(2), m.group(3)
        if name.startswith("OUT:"):
            outputs.append(name[4:])
        else:
            inputs.append((name, shown))
    return inputs, outputs


def band_of(name):
    m = re.match(r"B(\d+) ", name) or re.match(r"(?:Freq|Slope) (\d+)-\d+$", name)
    return int(m.group(1)) if m else 0


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def control(index, name, shown):
    label = re.sub(r"^B\d+ ", "", name)
    param = "dsp.input%d" % index
    value = '<WIDGET width="%d" height="%d"/>' % (CELL_WIDTH, TEXT_HEIGHT)
    if shown in ("Off", "On"):
        widget = '<IMAGE_PARAM_BUTTON param_id="%s" image="switch.png" images_count="2"/>' % param
        pad = (KNOB - SWITCH_H) // 2
    elif "Reset" in name:
        widget = '<IMAGE_PARAM_TOGGLE_SWITCH param_id="%s" image="reset.png"/>' % param
        pad = (KNOB - SWITCH_H) // 2
    else:
        # A positions count below -1 leaves the knob continuous (the frames only show it).
        widget = ('<IMAGE_PARAM_KNOB param_id="%s" image="knob.png" images_count="%d" positions_count="-2"/>'
                  % (param, KNOB_FRAMES))
        pad = 0
        value = ('<PARAM_TEXT param_id="%s" width="%d" height="%d" text_color="#A8B0B8"/>'
                 % (param, CELL_WIDTH, TEXT_HEIGHT))
    inner = widget if pad == 0 else '<CELL height="%d">%s</CELL>' % (KNOB, widget)
    # The label doubles as the button of the control's MIDI and automation menu.
    caption = ('<LAYER_STACK width="%d" height="%d"><TEXT value="%s" width="%d" height="%d"/>'
               '<INVISIBLE_ACTION_BUTTON action="Show_%s_ControlSetup" width="%d" height="%d"/></LAYER_STACK>'
               % (CELL_WIDTH, TEXT_HEIGHT, escape(label), CELL_WIDTH, TEXT_HEIGHT, param, CELL_WIDTH, TEXT_HEIGHT))
    return ('      <COLUMN width="%d" spacing="1" v_align="top">%s%s%s</COLUMN>' % (CELL_WIDTH, inner, value, caption))


def empty_column():
    """A control column without a control: keeps the meters of the row under those of the others."""
    return '      <WIDGET width="%d" height="%d"/>' % (CELL_WIDTH, CELL_HEIGHT)


def slot_prefix(band, slot):
    return "b%d_slot%d" % (band, slot)


def slot_objects(band, slot, prop):
    """The skin objects of one plug-in slot and the "load_plugin_action" behind its button. The editor
    positions and the custom name are persistent (they travel with the plug-in state); the mixer has no
    mapping controls and no MIDI routing, so those attributes stay unbound."""
    p = slot_prefix(band, slot)
    position = 'min="-100000" max="10000000" default="%d" persistent="true"' % NO_POSITION
    return ['    <STRING id="%s_name"/>' % p,
            '    <STRING id="%s_custom_name" persistent="true"/>' % p,
            '    <PARAM id="%s_error" max="1"/>' % p,
            '    <PARAM id="%s_loaded" max="1"/>' % p,
            '    <PARAM id="%s_bypass" max="1"/>' % p,
            '    <PARAM id="%s_show_editor" max="1"/>' % p,
            '    <PARAM id="%s_h_position" %s/>' % (p, position),
            '    <PARAM id="%s_v_position" %s/>' % (p, position),
            '    <PARAM id="%s_track_undo" max="1" default="1"/>' % p,
            '    <ACTION type="load_plugin_action" id="%s_action" plugin_property_id="dsp.input_property%d"' % (p, prop),
            '            plugin_name_string_id="%s_name" plugin_custom_name_string_id="%s_custom_name"' % (p, p),
            '            plugin_error_param_id="%s_error" plugin_loaded_param_id="%s_loaded"' % (p, p),
            '            plugin_bypass_param_id="%s_bypass" plugin_show_editor_param_id="%s_show_editor"' % (p, p),
            '            plugin_editor_h_position_param_id="%s_h_position"' % p,
            '            plugin_editor_v_position_param_id="%s_v_position"' % p,
            '            track_plugin_undo_param_id="%s_track_undo" vst_path_string_id="global.vst_plugins_path"' % p,
            '            display_prefix="B%d Slot %d: "/>' % (band, slot)]


def slot_button(band, slot):
    """The slot's button: a plate with the slot's name; a click opens the slot menu."""
    p = slot_prefix(band, slot)
    return ('<LAYER_STACK width="%d" height="%d"><IMAGE image="slot.png"/>'
            '<TEXT string_id="%s_name" width="%d" height="%d"/>'
            '<INVISIBLE_ACTION_BUTTON id="%s_button" action="%s_action" width="%d" height="%d"/></LAYER_STACK>'
            % (SLOT_W, SLOT_H, p, SLOT_W - 6, SLOT_H, p, p, SLOT_W, SLOT_H))


def slot_grid(band):
    """The band's four slots, two by two, as tall as a row of controls."""
    lines = ['      <COLUMN width="%d" spacing="%d" v_align="top">' % (SLOT_GRID_W, SLOT_SPACING)]
    for first in range(1, SLOTS + 1, 2):
        lines.append('        <ROW spacing="%d">%s%s</ROW>'
                     % (SLOT_SPACING, slot_button(band, first), slot_button(band, first + 1)))
    lines.append('      </COLUMN>')
    return lines


def rows_of(inputs, outputs):
    rows = {}
    for i, (name, shown) in enumerate(inputs):
        rows.setdefault(band_of(name), ([], []))[0].append(control(i, name, shown))
    for i, name in enumerate(outputs):
        rows.setdefault(band_of(name), ([], []))[1].append(
            '<IMAGE_PARAM_LINEAR_METER param_id="dsp.output%d" orientation="vertical" image="meter.png" '
            'image_selected="meter_lit.png" width="%d" height="%d"/>' % (i, METER_W, METER_H))
    return rows


def control_columns(rows):
    return max(len(controls) for controls, _ in rows.values())


def content_width(inputs, outputs):
    """The rows' width: the control columns, the widest row of meters, then the slot buttons of the bands."""
    rows = rows_of(inputs, outputs)
    meters = max(len(m) for _, m in rows.values())
    return HEADER_WIDTH + CELL_WIDTH * control_columns(rows) + (METER_SPACING + METER_W) * meters + SPACING + \
        SLOT_GRID_W


def bands_param(inputs):
    return "dsp.input%d" % [name for name, _ in inputs].index("Bands")


def log_x(frequency, plot_width):
    """The column of a frequency on the graph's logarithmic axis (F_LOW at column 0, F_HIGH at the last)."""
    position = math.log(frequency / F_LOW) / math.log(F_HIGH / F_LOW)
    return int((plot_width - 1) * position + 0.5)


def graph(build, width):
    """The response curves and the spectrum over one logarithmic frequency axis (F_LOW to F_HIGH), the
    frequency labels under it and the response's dB labels in a column of their own at its left, each label
    level with its grid line. The frequency grid lines and labels mark the 1-2-5 values of FREQUENCY_MARKS
    (a line each, 1 pixel wide, beside the graph's edges). The response curves' gain axis is logarithmic too
    and zoomed to +-GRAPH_DB dB; the spectrum keeps its dB axis."""
    before, spectra = BUILDS[build]
    totals = TOTAL_CURVES[build]
    plot_width = width - DB_SCALE_W - DB_SCALE_SPACING
    size = 'width="%d" height="%d"' % (plot_width, PLOT_HEIGHT)
    zoom = 120.0 / (2 * GRAPH_DB)  # the gain axis (its dB curve) spans -60 to +60 dB
    y_axis = 'y_zoom="%g" y_offset="0.5"' % zoom
    db_marks = 2 * GRAPH_DB // DB_STEP + 1
    # The dB labels: a ruler whose positions run over as many rows as the plot's, DB_INK_DROP rows higher, so
    # that each label's figures are level with its grid line and the end labels fit inside the ruler.
    ruler_height = PLOT_TOP + PLOT_HEIGHT - 1 - DB_INK_DROP + DB_RULER_MARGIN
    lines = ['    <ROW spacing="%d" v_align="top" h_align="left">' % DB_SCALE_SPACING,
             '      <RULER param_info_id="graph_db.info" orientation="vertical" positions_count="%d"'
             ' value_format="+.0" text_v_align="center" v_margin="%d" width="%d" height="%d" color="#8A949E"/>'
             % (db_marks, DB_RULER_MARGIN, DB_SCALE_W, ruler_height),
             '      <COLUMN spacing="0" h_align="left" v_align="top">',
             '        <WIDGET width="1" height="%d"/>' % PLOT_TOP,
             '        <LAYER_STACK width="%d" height="%d">' % (plot_width, PLOT_HEIGHT),
             # The dB grid lines (as the labels) and the graph's left and right edges.
             '          <GRID x_param_info_id="graph_x.info" x_positions_count="2" y_param_info_id="graph_db.info"'
             ' y_positions_count="%d" %s color="#34404A" origin_color="#34404A"/>' % (db_marks, size)]
    # The frequency grid lines: 1-pixel grids whose two x lines fall on their one column.
    marks = ['          <ROW spacing="0" h_align="left" v_align="top" %s>' % size]
    left = 0
    for frequency, _ in FREQUENCY_MARKS:
        x = log_x(frequency, plot_width)
        marks.append('            <WIDGET width="%d" height="1"/>' % (x - left))
        marks.append('            <GRID x_param_info_id="graph_x.info" x_positions_count="2" width="1" height="%d"'
                     ' color="#34404A" origin_color="#34404A"/>' % PLOT_HEIGHT)
        left = x + 1
    marks += ['            <WIDGET flex="1" height="1"/>', '          </ROW>']
    lines += marks
    for c in range(before, before + spectra):
        lines.append('          <CURVE_GRAPH curve_id="dsp.output_curve%d" %s x_scale="log" color="#5A6670"/>'
                     % (c, size))
    for c in range(totals, before):
        lines.append('          <CURVE_GRAPH curve_id="dsp.output_curve%d" %s x_scale="log" %s color="%s"/>'
                     % (c, size, y_axis, BAND_COLOURS[(c - totals) % len(BAND_COLOURS)]))
    for c in range(totals):
        lines.append('          <CURVE_GRAPH curve_id="dsp.output_curve%d" %s x_scale="log" %s color="#F0F0F0"/>'
                     % (c, size, y_axis))
    lines += ['        </LAYER_STACK>',
              '        <WIDGET width="1" height="1"/>']
    # The frequency labels, each centred on its grid line.
    labels = ['        <ROW spacing="0" h_align="left" v_align="top" width="%d" height="%d">'
              % (plot_width, SCALE_HEIGHT)]
    left = 0
    for frequency, text in FREQUENCY_MARKS:
        x = log_x(frequency, plot_width) - FREQUENCY_LABEL_W // 2
        labels.append('          <WIDGET width="%d" height="1"/>' % (x - left))
        labels.append('          <TEXT value="%s" width="%d" height="%d" text_color="#8A949E"/>'
                      % (text, FREQUENCY_LABEL_W, SCALE_HEIGHT))
        left = x + FREQUENCY_LABEL_W
    labels += ['          <WIDGET flex="1" height="1"/>', '        </ROW>']
    lines += labels
    lines += ['      </COLUMN>', '    </ROW>']
    return lines


def skin(build, inputs, outputs):
    rows = rows_of(inputs, outputs)
    columns = control_columns(rows)
    width = content_width(inputs, outputs)
    row_width = width
    height = (2 * MARGIN + BAR_HEIGHT + SPACING + GRAPH_HEIGHT + 1 + SCALE_HEIGHT + SPACING +
              len(rows) * CELL_HEIGHT + (len(rows) - 1) * SPACING)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- The factory default skin of %s (written by tools/default_skins/make_default_skins.py): the' % build,
             '     presets and menu bar, the response curves and the spectrum on a logarithmic frequency axis, then',
             '     the global row and one row a band of controls (one a parameter, its value under it; a click on',
             '     its label opens its MIDI menu) and meters (one an output), with the band\'s four plug-in slot',
             '     buttons at its end; bands at or above "Bands" are veiled; the bar\'s folder button chooses the',
             '     VST plug-ins folder. -->',
             '<SKIN width="%d" height="%d" background_color="#1C2024" text_color="#D8DCE0" font_size="9">'
             % (width + 2 * MARGIN, height),
             '  <COLUMN margin="%d" spacing="%d" h_align="left" v_align="top">' % (MARGIN, SPACING),
             # The modified mark shows while "current_preset.modified" is 1.
             '    <PARAM_LINK from="current_preset.modified" to="preset_modified_mark.visible"/>',
             # The VST plug-ins folder is a preference of the global model.
             '    <ACTION type="DisplayFolderSelectDialog" id="choose_vst_folder"'
             ' file_path_string_id="global.vst_plugins_path"/>',
             # The dB labels of the response.
             '    <PARAM id="graph_db" min="%d" max="%d" default="0" unit="dB" value_format="+.0"/>'
             % (-GRAPH_DB, GRAPH_DB),
             # The graph's frequency axis for its grid lines: lines at both ends.
             '    <PARAM id="graph_x" min="0" max="1" default="0"/>']
    # A band's veil shows while "Bands" is below the band's number.
    for band in sorted(rows):
        if band >= 2:
            lines.append('    <PARAM_LINK from="%s" to="b%d_inactive.visible" formula="x&lt;%d"/>'
                         % (bands_param(inputs), band, band))
    slot = 0
    for band in sorted(rows):
        if band == 0:
            continue
        for k in range(1, SLOTS + 1):
            lines += slot_objects(band, k, slot)
            slot += 1
    lines += ['    <ROW width="%d" height="%d" spacing="%d" v_align="center" h_align="left">'
              % (width, BAR_HEIGHT, SPACING),
              '      <IMAGE_ACTION_BUTTON action="OpenPresetsMenu" image="presets.png"/>',
              '      <ROW spacing="0" v_align="center">',
              '        <TEXT id="preset_modified_mark" value="*" width="%d" height="%d" text_h_align="left"/>'
              % (MARK_WIDTH, TEXT_HEIGHT),
              '        <TEXT string_id="current_preset.name" width="%d" height="%d" text_h_align="left"/>'
              % (NAME_WIDTH, TEXT_HEIGHT),
              '      </ROW>',
              '      <WIDGET flex="1" height="1"/>',
              '      <IMAGE_ACTION_BUTTON id="vst_folder_button" action="choose_vst_folder" image="folder.png"/>',
              '      <IMAGE_ACTION_BUTTON action="OpenMenu" image="menu.png"/>',
              '    </ROW>']
    lines += graph(build, width)
    for band in sorted(rows):
        controls, meters = rows[band]
        row = ['    <ROW width="%d" v_align="top" h_align="left">' % width,
               '      <TEXT value="%s" width="%d" height="%d"/>' % ("B%d" % band if band else "", HEADER_WIDTH,
                                                                  TEXT_HEIGHT)]
        row += controls
        row += [empty_column()] * (columns - len(controls))
        if meters:
            row.append('      <ROW spacing="%d" h_margin="%d">' % (METER_SPACING, METER_SPACING // 2))
            row += ["        " + m for m in meters]
            row.append('      </ROW>')
        row.append('      <WIDGET flex="1" height="1"/>')
        if band:
            row += slot_grid(band)
        row.append('    </ROW>')
        if band >= 2:
            row = (['    <LAYER_STACK width="%d" height="%d">' % (width, CELL_HEIGHT)] +
                   ["  " + line for line in row] +
                   ['      <IMAGE id="b%d_inactive" image="inactive.png" visible="false"/>' % band,
                    '    </LAYER_STACK>'])
        lines += row
    lines += ['  </COLUMN>', '</SKIN>', '']
    return "\n".join(lines), row_width


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    au_host, bundles, data = sys.argv[1:]
    for build in BUILDS:
        folder = os.path.join(data, build, "Skins")
        os.makedirs(folder, exist_ok=True)
        inputs, outputs = parameters(au_host, os.path.join(bundles, build + ".component"))
        text, row_width = skin(build, inputs, outputs)
        with open(os.path.join(folder, "default.xml"), "w") as f:
            f.write(text)
        write_images(folder, row_width)
        print("%s: %d controls, %d meters" % (build, len(inputs), len(outputs)))


if __name__ == "__main__":
    main()
