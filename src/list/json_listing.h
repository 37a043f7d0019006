// `l -j`: the listing as JSON Lines, one object per resource (or, with -q,
// per type) on standard output, for programs to read. Every message goes
// to the message channel (Reporter::SeparateOutput), none to the output.
#ifndef MORVANE_LIST_JSON_LISTING_H_
#define MORVANE_LIST_JSON_LISTING_H_

#include <string>

#include "kinds/resource_facts.h"
#include "list/list_options.h"
#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// Appends the line of one resource, "\n" included: index, type, name,
// stored, offset, size, figures, crc32, then its kind's facts.
void AppendResourceLine(const ResourceFacts& facts, std::string& out);

// Lists the archive of `options.input`. Damage ends the listing with
// the lines the plain listing prints, as a stop (status 2); a resource
// whose payload did not arrive whole gets no line.
void ListArchiveAsJson(const ListOptions& options, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_LIST_JSON_LISTING_H_
