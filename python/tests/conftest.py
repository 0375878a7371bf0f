"""Test setup: the package from this source tree, for this process and for
the worker processes of a Dask cluster, and the tool beside the library."""

import os
import sys
from pathlib import Path

import pytest

TESTS = Path(__file__).resolve().parent
PYTHON = TESTS.parent
SOURCE = PYTHON.parent

sys.path.insert(0, str(PYTHON))
# Workers import the package, and the test modules whose functions they run.
os.environ["PYTHONPATH"] = os.pathsep.join(
    [str(PYTHON), str(TESTS)] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
)


@pytest.fixture(scope="session")
def tool():
    """The siminput tool built with the library under test."""
    import siminput._library

    configured = os.environ.get("SIMINPUT_TOOL")
    path = Path(configured) if configured else Path(siminput._library.locate()).with_name("siminput")
    if not path.is_file():
        pytest.skip(f"no tool at {path} (set SIMINPUT_TOOL)")
    return path


@pytest.fixture(scope="session")
def service_times():
    return SOURCE / "data" / "service_times.txt"


@pytest.fixture(scope="session")
def source():
    """The source tree (its data/ folder)."""
    return SOURCE
