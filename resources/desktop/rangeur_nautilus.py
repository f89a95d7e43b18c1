# "Ranger dans un nouveau dossier…" in the menu of GNOME's Files for a selection of files.
# nautilus-python loads this file from nautilus-python/extensions/ in the XDG data folders; where
# Nautilus or its Python loader is not installed, nothing reads it.
import gi

gi.require_version("Nautilus", "4.0")
from gi.repository import GLib, GObject, Nautilus  # noqa: E402

LABEL = "Ranger dans un nouveau dossier…"
TIP = "Crée un dossier, y copie les fichiers choisis et met les originaux à la corbeille"


def local_paths(files):
    """The paths of the selection when every item is a file on a local path; None otherwise.
    A folder is no document to file (the copy would fail), nor is a place without a path."""
    paths = []
    for info in files:
        if info.is_directory():
            return None
        path = info.get_location().get_path()
        if path is None:
            return None
        paths.append(path)
    return paths or None


def start_rangeur(paths):
    # An argument vector and no shell: a name holding quotes, `$` or a leading dash reaches
    # the program as it is, and "--" keeps it from being read as an option.
    GLib.spawn_async(["rangeur", "--menu", "--"] + paths, flags=GLib.SpawnFlags.SEARCH_PATH)


class RangeurMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, files):
        paths = local_paths(files)
        if paths is None:
            return []
        item = Nautilus.MenuItem(name="Rangeur::ranger", label=LABEL, tip=TIP,
                                 icon="org.rangeur.Rangeur")
        item.connect("activate", lambda _item: start_rangeur(paths))
        return [item]

    def get_background_items(self, current_folder):
        return []
