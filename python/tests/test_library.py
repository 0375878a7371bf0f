"""Finding the library: beside the package, then SIMINPUT_LIBRARY, then the
source tree's build folder; and an installed tree that finds its own."""

import os
import re
import subprocess
from pathlib import Path

import pytest

import siminput
from siminput import _library


@pytest.fixture
def places(tmp_path, monkeypatch):
    """A package folder and a source build folder of our own, each with a
    file named as the library."""
    package, build = tmp_path / "siminput", tmp_path / "build"
    package.mkdir()
    build.mkdir()
    monkeypatch.setattr(_library, "_PACKAGE_DIR", package)
    monkeypatch.setattr(_library, "_SOURCE_BUILD", build)
    monkeypatch.delenv("SIMINPUT_LIBRARY", raising=False)
    return package, build, tmp_path


def test_discovery_order(places, monkeypatch):
    package, build, root = places
    (build / "libsiminput.so").touch()
    assert _library.locate() == str(build / "libsiminput.so")
    configured = root / "elsewhere.so"
    configured.touch()
    monkeypatch.setenv("SIMINPUT_LIBRARY", str(configured))
    assert _library.locate() == str(configured)
    (package / "libsiminput.so.0").touch()
    assert _library.locate() == str(package / "libsiminput.so.0")


def test_a_configured_path_that_is_missing_is_an_error(places, monkeypatch):
    package, build, root = places
    (build / "libsiminput.so").touch()
    monkeypatch.setenv("SIMINPUT_LIBRARY", str(root / "missing.so"))
    with pytest.raises(_library.LibraryError, match="SIMINPUT_LIBRARY is set to .*missing.so"):
        _library.locate()


def test_a_missing_export_names_itself(tmp_path):
    library = _library.Library(_library.locate())
    library._dll = type("Empty", (), {})()  # a library that exports nothing
    with pytest.raises(_library.LibraryError, match="no export StreamNew"):
        library.StreamNew


def test_an_installed_tree_finds_its_library(tmp_path):
    """make install's layout: the package under lib/python3.X/dist-packages
    loads the installed library through the link beside it."""
    build = Path(_library.locate()).resolve().parent
    if not (build / "cmake_install.cmake").is_file():
        pytest.skip("the library under test is not in a CMake build folder")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True, capture_output=True)
    packages = next(prefix.glob("lib/python3*/dist-packages"))
    environment = {k: v for k, v in os.environ.items() if k not in ("SIMINPUT_LIBRARY", "PYTHONPATH")}
    environment["PYTHONPATH"] = str(packages)
    script = "import siminput; print(siminput.library_path()); print(siminput.Stream(5).normal())"
    # Run away from the source tree: `python3 -c` puts the working folder
    # first on the path, where python/siminput would shadow the installed one.
    out = subprocess.run(
        ["/usr/bin/python3", "-c", script], env=environment, cwd=tmp_path, check=True, capture_output=True, text=True
    )
    path, value = out.stdout.split()
    assert Path(path) == packages / "siminput" / "libsiminput.so"
    assert prefix.resolve() in Path(path).resolve().parents
    with siminput.Stream(5) as stream:
        assert float(value) == stream.normal()


def header_prototypes():
    """name: (result type, [argument types]) of every export in siminput.h."""
    text = (Path(__file__).resolve().parents[2] / "include" / "siminput.h").read_text()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    prototypes = {}
    for result, name, arguments in re.findall(r"SIMINPUT_API\s+(\w+)\s+(\w+)\s*\(([^)]*)\)", text):
        kinds = []
        for argument in filter(None, (a.strip() for a in arguments.split(","))):
            if argument == "void":
                continue
            base = re.sub(r"\bconst\b", "", argument).replace("*", " * ").split()
            kinds.append(base[0] + "*")
        prototypes[name] = (result, kinds)
    return prototypes


def test_declarations_match_the_header():
    """Every export the package declares has the header's result and
    argument types, in order (a wrong one would corrupt memory)."""
    prototypes = header_prototypes()
    results = {"d": "double", "i": "int32_t", "b": "bool", "-": "void"}
    arguments = {"i": "int32_t*", "I": "int32_t*", "d": "double*", "D": "double*", "v": "void*"}
    for name, (result, kinds) in _library._EXPORTS.items():
        assert name in prototypes, f"{name} is not in siminput.h"
        assert prototypes[name] == (results[result], [arguments[k] for k in kinds]), name


def test_kinds_of_result_code_match_the_header():
    """The package's names of the kinds FitCodeKind returns are the header's."""
    from siminput import fitting

    text = (Path(__file__).resolve().parents[2] / "include" / "siminput.h").read_text()
    defined = {int(v): n.lower() for n, v in re.findall(r"#define SIMINPUT_CODE_(\w+) \(?(-?\d+)\)?", text)}
    assert defined.pop(fitting._NO_TABLE) == "no_fit"
    assert {value: name for value, (name, _) in fitting._KINDS.items()} == defined
