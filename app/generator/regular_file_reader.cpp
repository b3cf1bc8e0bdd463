/*
 * Builds the reader's one-line error text naming the file and the reason.
 */
#include "regular_file_reader.h"

#include "generator_error.h"
#include "release_walk.h"

void RegularFileReader::fail(const std::string& path, const std::string& reason) {
    throw GeneratorError("cannot read file \"" + displayPath(path) + "\": " + reason);
}
