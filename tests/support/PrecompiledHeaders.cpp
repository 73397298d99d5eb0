// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the test programs' precompiled headers (see tests/support/CMakeLists.txt); its object is
// linked nowhere.
