// Seams that the browser tests open through the environment, in the
// builds that carry the tests alone (MORVANE_TEST_SEAMS): a released
// program reads none of them.
#ifndef MORVANE_PLATFORM_TEST_SEAMS_H_
#define MORVANE_PLATFORM_TEST_SEAMS_H_

namespace morvane {

// The value of the environment variable `name` in a build with the test
// seams; nullptr when it is not set, and always in any other build.
const char* TestSeam(const char* name);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_TEST_SEAMS_H_
