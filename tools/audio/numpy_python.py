"""Makes sure the tools run on a Python that has numpy.

The audio tools use Debian's python3-numpy. A shell whose `python3` comes from another
installation (pyenv, a virtual environment) may lack it; then the script starts itself again
with the system interpreter, which is where the Debian package puts numpy.
"""

import os
import sys

SYSTEM_PYTHON = "/usr/bin/python3"
_RETRY_FLAG = "RESOLUTE_AUDIO_REEXEC"


def ensure_numpy():
    """Returns when numpy imports; otherwise re-runs the script under the system Python or exits
    with a message saying what to install."""
    try:
        import numpy  # noqa: F401
        return
    except ImportError:
        pass
    here = os.path.realpath(sys.executable or "")
    if (not os.environ.get(_RETRY_FLAG) and os.path.exists(SYSTEM_PYTHON)
            and os.path.realpath(SYSTEM_PYTHON) != here):
        os.environ[_RETRY_FLAG] = "1"
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    sys.exit("error: this tool needs numpy; install it with `apt-get install python3-numpy`")
