// The icon extraction on real files and modules: resource-only fixture modules built with the
// tests, an icon file stored out of order, and Wine's own notepad.exe and shell32.dll. The icon
// files that other programs must be able to open go to "extracted" beside this program.

#include "icons/win32_icon_extraction.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "base/win32_handles.h"
#include "icon_bytes.h"
#include "icon_fixtures.h"
#include "icons/win32_icon_capture.h"
#include "scratch_files.h"

namespace hemu {
namespace {

using testkit::Bytes;
using testkit::Entry;
using testkit::exists;
using testkit::get_entry;
using testkit::get_u16;
using testkit::icon_fixture;
using testkit::read_bytes;
using testkit::write_bytes;

// A folder beside this program. Every target is deleted before it is written, so what is found
// there afterwards was written by this run.
std::string folder_of_run(const std::string& name) {
  const std::string folder = testkit::test_program_folder() + name + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string extracted(const std::string& name) {
  return folder_of_run("extracted") + name;
}

std::string scratch(const std::string& name) {
  return folder_of_run("scratch") + name;
}

// Extracts into a target that is surely not there yet.
Bytes extract_fresh(const std::string& source, const std::string& target) {
  DeleteFileA(target.c_str());
  extract_icon(source, target);
  return read_bytes(target);
}

struct ExpectedImage {
  std::string file;  // the image as the fixture module or icon file holds it
  Entry entry;       // without size and offset, which follow from the images
};

// Checks the whole layout: header, each entry, and each image back to back after the
// directory with its biSizeImage field cleared (PNG images unchanged).
void expect_icon_file(const Bytes& bytes, const std::vector<ExpectedImage>& images) {
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(get_u16(bytes, 0), 0);
  EXPECT_EQ(get_u16(bytes, 2), 1);
  ASSERT_EQ(get_u16(bytes, 4), images.size());
  std::size_t offset = 6 + 16 * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Bytes image = read_bytes(icon_fixture(images[i].file));
    ASSERT_FALSE(image.empty()) << images[i].file;
    Entry entry = images[i].entry;
    entry.size = static_cast<std::uint32_t>(image.size());
    entry.offset = static_cast<std::uint32_t>(offset);
    EXPECT_EQ(get_entry(bytes, 6 + 16 * i), entry) << images[i].file;
    ASSERT_LE(offset + image.size(), bytes.size()) << images[i].file;
    const Bytes written(bytes.begin() + offset, bytes.begin() + offset + image.size());
    const bool png = image.size() > 1 && image[1] == 'P';
    EXPECT_EQ(written, png ? image : testkit::without_size_image(image)) << images[i].file;
    if (!png) {
      EXPECT_NE(testkit::get_u32(image, 20), 0u) << images[i].file << ": nothing to clear";
    }
    offset += image.size();
  }
  EXPECT_EQ(offset, bytes.size());
}

const ExpectedImage kIcon1 = {"icon1.bin", {16, 16, 0, 0, 1, 32, 0, 0}};
const ExpectedImage kIcon2 = {"icon2.bin", {32, 32, 0, 0, 1, 32, 0, 0}};
const ExpectedImage kIcon3 = {"icon3.bin", {48, 48, 0, 0, 1, 32, 0, 0}};
const ExpectedImage kIcon4 = {"icon4.bin", {32, 32, 16, 0, 1, 4, 0, 0}};
const ExpectedImage kIcon5Png = {"icon5.bin", {0, 0, 0, 0, 1, 32, 0, 0}};
const ExpectedImage kIcon7 = {"icon7.bin", {24, 24, 0, 0, 1, 8, 0, 0}};

TEST(ModuleExtraction, TakesTheFirstGroupTheEnumerationReports) {
  // Resource directories keep named entries first, sorted, then numbered ones in ascending order.
  const struct {
    const char* module;
    const char* target;
    std::vector<ExpectedImage> images;
  } cases[] = {
      {"groups.dll", "groups.ico", {kIcon1, kIcon2, kIcon3, kIcon4}},  // group "ALPHA"
      {"numeric.dll", "numeric.ico", {kIcon7}},                        // group 4
      {"png.dll", "png.ico", {kIcon2, kIcon5Png}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    expect_icon_file(extract_fresh(icon_fixture(c.module), extracted(c.target)), c.images);
  }
}

TEST(ModuleExtraction, AGroupWithoutImagesGivesTheBareHeader) {
  EXPECT_EQ(extract_fresh(icon_fixture("empty_group.dll"), scratch("empty_group.ico")),
            (Bytes{0, 0, 1, 0, 0, 0}));
}

TEST(ModuleExtraction, ModulesOfAnyCaseAndModuleEndingAreRead) {
  const Bytes expected = extract_fresh(icon_fixture("numeric.dll"), scratch("numeric.ico"));
  ASSERT_FALSE(expected.empty());
  for (const char* name : {"COPY.DLL", "copy.Exe", "copy.icl", "copy.ICL"}) {
    const std::string copy = scratch(name);
    ASSERT_TRUE(CopyFileA(icon_fixture("numeric.dll").c_str(), copy.c_str(), FALSE)) << name;
    EXPECT_EQ(extract_fresh(copy, scratch("copy.ico")), expected) << name;
    DeleteFileA(copy.c_str());
  }
}

TEST(ModuleExtraction, WritesNothingForModulesWithoutAUsableGroup) {
  const char* const modules[] = {"missing_icon.dll", "cut_short.dll", "no_groups.dll",
                                 "not_there.dll"};
  for (const char* module : modules) {
    const std::string target = scratch(std::string(module) + ".ico");
    DeleteFileA(target.c_str());
    extract_icon(icon_fixture(module), target);
    EXPECT_FALSE(exists(target)) << module;
  }
  // A file that is there already is left as it was.
  const std::string target = scratch("kept.ico");
  write_bytes(target, {1, 2, 3});
  extract_icon(icon_fixture("missing_icon.dll"), target);
  EXPECT_EQ(read_bytes(target), (Bytes{1, 2, 3}));
}

TEST(ModuleExtraction, ReadsWinesOwnPrograms) {
  const struct {
    const char* source;
    const char* target;
  } cases[] = {
      {"C:\\windows\\notepad.exe", "notepad.ico"},
      {"C:\\windows\\system32\\shell32.dll", "shell32.ico"},
  };
  for (const auto& c : cases) {
    const Bytes bytes = extract_fresh(c.source, extracted(c.target));
    ASSERT_GE(bytes.size(), 6u + 16) << c.source;
    EXPECT_GE(get_u16(bytes, 4), 1) << c.source;
    // The same module read again gives the same images: the written directory adds up.
    const UniqueModule module(LoadLibraryExA(c.source, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const std::optional<IconImageSet> group = first_icon_group(module.get());
    ASSERT_TRUE(group) << c.source;
    std::size_t size = 6 + 16 * group->size();
    for (const IconImage& image : *group)
      size += image.size();
    EXPECT_EQ(bytes.size(), size) << c.source;
  }
}

TEST(IconFileExtraction, WritesTheImagesBackToBackInDirectoryOrder) {
  expect_icon_file(
      extract_fresh(icon_fixture("stored_out_of_order.ico"), extracted("stored_out_of_order.ico")),
      {kIcon4, kIcon5Png, kIcon1});
}

TEST(IconFileExtraction, WritesNothingForFilesItCannotUse) {
  const Bytes good = read_bytes(icon_fixture("stored_out_of_order.ico"));
  ASSERT_GT(good.size(), 100u);
  Bytes cursor = good;
  testkit::put_u16(cursor, 2, 2);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"cursor.ico", cursor},
      {"cut_short.ico", testkit::prefix(good, good.size() - 20)},
      {"empty.ico", {}},
      {"not_an_icon.cur", good},
      {"not_an_icon.bmp", good},
      {"not_an_icon.png", good},
      {"icon_file_named_as.exe", good},
  };
  for (const auto& c : cases) {
    const std::string source = scratch(c.name);
    write_bytes(source, c.bytes);
    const std::string target = scratch("from_" + std::string(c.name) + ".ico");
    DeleteFileA(target.c_str());
    extract_icon(source, target);
    EXPECT_FALSE(exists(target)) << c.name;
  }
  // A module named as an icon file is read as one, and fails there.
  const std::string module = scratch("module.ico");
  ASSERT_TRUE(CopyFileA(icon_fixture("groups.dll").c_str(), module.c_str(), FALSE));
  DeleteFileA(scratch("from_module.ico").c_str());
  extract_icon(module, scratch("from_module.ico"));
  EXPECT_FALSE(exists(scratch("from_module.ico")));
}

TEST(IconFileExtraction, WritesNothingWhileAnotherProgramHasTheSourceOpen) {
  const std::string source = scratch("busy.ico");
  ASSERT_TRUE(CopyFileA(icon_fixture("stored_out_of_order.ico").c_str(), source.c_str(), FALSE));
  const std::string target = scratch("from_busy.ico");
  DeleteFileA(target.c_str());
  {
    UniqueFile holder(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    extract_icon(source, target);
    EXPECT_FALSE(exists(target));
  }
  extract_icon(source, target);
  EXPECT_TRUE(exists(target));
}

TEST(IconFileWriting, LeavesAnExistingFileAloneAndGivesUpOnAMissingFolder) {
  const std::string target = scratch("existing.ico");
  write_bytes(target, Bytes(5000, 0xAB));
  EXPECT_EQ(extract_icon(icon_fixture("empty_group.dll"), target), Extraction::name_taken);
  EXPECT_EQ(read_bytes(target), Bytes(5000, 0xAB));

  const std::string in_missing_folder = scratch("no_such_folder\\x.ico");
  EXPECT_EQ(extract_icon(icon_fixture("groups.dll"), in_missing_folder), Extraction::nothing);
  EXPECT_FALSE(exists(in_missing_folder));
}

TEST(IconFileWriting, WritesNothingWhileAnotherProgramHasTheTargetOpen) {
  const std::string target = scratch("held_target.ico");
  write_bytes(target, {7, 7});
  UniqueFile holder(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  extract_icon(icon_fixture("groups.dll"), target);
  holder.reset();
  EXPECT_EQ(read_bytes(target), (Bytes{7, 7}));
}

TEST(IconCachePath, LiesInTheWindowsTempFolderAndTakesTheIcon) {
  Win32IconCapture capture;
  testkit::ScratchFiles files;
  const std::string path = files.add(capture.new_cache_path());
  const std::string folder = testkit::cache_folder();
  ASSERT_EQ(path.substr(0, folder.size()), folder);
  EXPECT_EQ(path.substr(folder.size(), 5), "Cache");
  // The capture keeps one name generator, whose counter moves on at every name: names in a row
  // differ even within one tick, but for the odd repeat (two in a row are the same about once in
  // 150 tries, so ten in a row are asked for).
  std::set<std::string> next;
  for (int i = 0; i < 10; ++i)
    next.insert(capture.new_cache_path());
  EXPECT_GT(next.size(), 1u);

  extract_icon(icon_fixture("numeric.dll"), path);
  expect_icon_file(read_bytes(path), {kIcon7});
}

}  // namespace
}  // namespace hemu
