#!/usr/bin/env python3
"""Loads a plug-in's LV2 presets the way lilv-based hosts do (lilv's world,
lilv_state_new_from_world, the port values the state emits).

    lilv_presets.py list PLUGIN_URI
        One line per preset the plug-in's bundles and LV2_PATH offer:
        its label, a tab, its port values as `-c SYMBOL VALUE` pairs
        (lv2apply's control options), in the order the preset gives them.
"""
import ctypes
import struct
import sys

lilv = ctypes.CDLL("liblilv-0.so.0")
p = ctypes.c_void_p
for name, result, arguments in [
    ("lilv_world_new", p, []),
    ("lilv_world_load_all", None, [p]),
    ("lilv_new_uri", p, [p, ctypes.c_char_p]),
    ("lilv_world_get_all_plugins", p, [p]),
    ("lilv_plugins_get_by_uri", p, [p, p]),
    ("lilv_plugin_get_related", p, [p, p]),
    ("lilv_nodes_begin", p, [p]),
    ("lilv_nodes_is_end", ctypes.c_bool, [p, p]),
    ("lilv_nodes_get", p, [p, p]),
    ("lilv_nodes_next", p, [p, p]),
    ("lilv_world_load_resource", ctypes.c_int, [p, p]),
    ("lilv_state_new_from_world", p, [p, p, p]),
    ("lilv_state_get_label", ctypes.c_char_p, [p]),
    ("lilv_state_emit_port_values", None, [p, p, p]),
]:
    function = getattr(lilv, name)
    function.restype, function.argtypes = result, arguments

# The URID map that a host hands to lilv.
uris = {}
MapFunction = ctypes.CFUNCTYPE(ctypes.c_uint32, p, ctypes.c_char_p)
map_function = MapFunction(lambda handle, uri: uris.setdefault(uri.decode(), len(uris) + 1))


class UridMap(ctypes.Structure):
    _fields_ = [("handle", p), ("map", MapFunction)]


urid_map = UridMap(None, map_function)
atom = "http://lv2plug.in/ns/ext/atom#"
decoders = {atom + "Float": "<f", atom + "Double": "<d", atom + "Int": "<i", atom + "Long": "<q", atom + "Bool": "<i"}

SetValue = ctypes.CFUNCTYPE(None, ctypes.c_char_p, p, p, ctypes.c_uint32, ctypes.c_uint32)


def port_values(world, preset):
    lilv.lilv_world_load_resource(world, preset)
    state = lilv.lilv_state_new_from_world(world, ctypes.byref(urid_map), preset)
    if not state:
        sys.exit("lilv_presets: lilv could not load a preset")
    values = []
    names = {number: uri for uri, number in uris.items()}

    def take(symbol, _user, value, size, kind):
        form = decoders.get(names.get(kind))
        if form is None or struct.calcsize(form) != size:
            sys.exit(f"lilv_presets: port {symbol.decode()} has a value of type {names.get(kind)}")
        values.append((symbol.decode(), struct.unpack(form, ctypes.string_at(value, size))[0]))

    callback = SetValue(take)
    lilv.lilv_state_emit_port_values(state, callback, None)
    return (lilv.lilv_state_get_label(state) or b"").decode(), values


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "list":
        sys.exit(__doc__.strip())
    world = lilv.lilv_world_new()
    lilv.lilv_world_load_all(world)
    plugin = lilv.lilv_plugins_get_by_uri(lilv.lilv_world_get_all_plugins(world),
                                          lilv.lilv_new_uri(world, sys.argv[2].encode()))
    if not plugin:
        sys.exit(f"lilv_presets: no plug-in {sys.argv[2]}")
    presets = lilv.lilv_plugin_get_related(plugin, lilv.lilv_new_uri(world, b"http://lv2plug.in/ns/ext/presets#Preset"))
    i = lilv.lilv_nodes_begin(presets)
    while not lilv.lilv_nodes_is_end(presets, i):
        label, values = port_values(world, lilv.lilv_nodes_get(presets, i))
        print(label + "\t" + " ".join(f"-c {symbol} {value:g}" for symbol, value in values))
        i = lilv.lilv_nodes_next(presets, i)
    return 0


if __name__ == "__main__":
    sys.exit(main())
