// The resource descriptor: the XML text at the end of every archive that
// holds one ResourceInfo entry, with the resource's name, per resource.
// descriptor_reader.h reads it, descriptor_builder.h builds it.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_H_

namespace morvane {

// The name that stands for no name.
extern const char kNotAvailable[];

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_H_
