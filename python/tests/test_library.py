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
    arguments = {"i": "int32_t*", "I": "int32_t*", "d": "double*", "D": "double*", "v": "void*", "s": "char*"}
    for name, (result, kinds) in _library._EXPORTS.items():
        assert name in prototypes, f"{name} is not in siminput.h"
        assert prototypes[name] == (results[result], [arguments[k] for k in kinds]), name


def header_defines():
    """name: value of every integer #define SIMINPUT_* in siminput.h."""
    text = (Path(__file__).resolve().parents[2] / "include" / "siminput.h").read_text()
    return {name: int(value) for name, value in re.findall(r"#define SIMINPUT_(\w+) \(?(-?\d+)\)?", text)}


def test_the_report_cells_and_codes_match_the_header():
    """Every cell of the report's options and of what ReportSample, ReportRow
    and ReportRowFit write, as the package reads them, is the header's; so
    are the rank keys, reasons, kinds, location modes and mirrored laws."""
    from siminput import families, fitting

    defined = header_defines()
    cells = {name[1:]: value for name, value in vars(fitting).items()
             if name.startswith(("_REPORT_", "_OPTION_", "_SAMPLE_", "_ROW_", "_ROWFIT_"))}
    assert len(cells) == len([name for name in defined if name.startswith(("REPORT_", "OPTION_", "SAMPLE_", "ROW"))])
    for name, value in cells.items():
        assert defined[name] == value, name
    assert [defined[f"RANK_{key.upper()}"] for key in fitting.RANK_KEYS] == list(range(len(fitting.RANK_KEYS)))
    reasons = [defined[f"RECOMMEND_{reason.upper()}"] for reason in fitting.REASONS]
    assert reasons == list(range(len(fitting.REASONS)))
    assert [defined[f"KIND_{kind.upper()}"] for kind in families.KINDS] == [0, 1]
    assert (fitting._AUTO, fitting._FREE, fitting._GIVEN) == tuple(
        defined[f"LOCATION_{mode}"] for mode in ("AUTO", "FREE", "GIVEN"))
    assert (fitting._FIND, fitting._IGNORE) == (defined["ROUNDING_FIND"], defined["ROUNDING_IGNORE"])
    assert fitting._MIRRORED == {defined["LIMIT_MIRRORED_GAMMA"]: defined["FAMILY_GAMMA"],
                                 defined["LIMIT_MIRRORED_LOGNORMAL"]: defined["FAMILY_LOGNORMAL"]}
    assert fitting._CELLS == defined["MAX_PARAMS"]
    assert (families._JUDGED_BY_LIMIT, families._LOCATION_GIVEN, families._DEFAULT) == tuple(
        defined[f"FIT_{flag}"] for flag in ("JUDGED_BY_LIMIT", "LOCATION_GIVEN", "DEFAULT"))


def test_the_registry_is_read_as_the_header_names_it():
    """The families and methods the package reads from the registry carry
    the header's codes, and every fit names a family and method of it."""
    import siminput

    defined = header_defines()
    codes = [value for name, value in defined.items() if name.startswith("FAMILY_")]
    assert sorted(f.code for f in siminput.FAMILIES) == sorted(codes)
    assert siminput.family("Weibull").code == defined["FAMILY_WEIBULL"]
    methods = {name: value for name, value in defined.items() if name.startswith("METHOD_")}
    assert sorted(siminput.METHODS.values()) == sorted(methods.values())
    assert len(siminput.FITS) == len({(f.family.code, f.method) for f in siminput.FITS})
    for pair in siminput.FITS:
        assert pair.method in pair.family.methods and pair.family in siminput.FAMILIES
    assert siminput.family("JOHNSON_SB") is siminput.family(defined["FAMILY_JOHNSON_SB"])
    assert [f.name for f in siminput.COUNT_FAMILIES] == ["Poisson", "geometric", "negative binomial", "binomial"]
