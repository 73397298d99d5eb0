// SPDX-License-Identifier: GPL-3.0-or-later
// The libFuzzer target of the document reader (built with TARQ_BUILD_FUZZ and clang; see
// scripts/fuzz.sh). "--write-seeds=FOLDER" writes the seed corpus and exits.

#include "DocumentReaderFuzzEntry.h"

#include "support/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    tarq::test::writeSeedsWhenAsked (*argc, *argv, tarq::test::makeDocumentReaderSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tarq::test::runDocumentReader (data, size);
    return 0;
}
