#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  // The sort and the name conversion follow the process locale, as in the program.
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
