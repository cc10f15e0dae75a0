#include "app/user_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_directory.h"

namespace {

// What a host says of the files its user may name: only a regular file it can read passes;
// nothing that could keep it waiting (a fifo, a device) does.
TEST(UserFile, OnlyARegularReadableFilePasses) {
    testing_support::TempDirectory dir;
    dir.write("NOTES.NFO", "\xC9\xCD\xBB");
    dir.write("locked.doc", "x");
    ::chmod(dir.file("locked.doc").c_str(), 0);
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("NOTES.NFO"), dir.file("link.nfo"));
    const struct {
        std::string path, fault;
    } cases[] = {
        {dir.file("NOTES.NFO"), ""},
        {dir.file("link.nfo"), ""},
        {dir.file("none.doc"), "No such file or directory"},
        {dir.file("NOTES.NFO/x"), "Not a directory"},
        {dir.file("folder"), "it is a directory"},
        {dir.file("pipe"), "it is not a regular file"},
        {"/dev/null", "it is not a regular file"},
        {"", "No such file or directory"},
    };
    const auto faultOf = [](const std::string& path) {
        const auto checked = app::checkUserFile(path);
        return checked ? std::string() : checked.error().reason;
    };
    for (const auto& c : cases)
        EXPECT_EQ(faultOf(c.path), c.fault) << c.path;
    // Root reads any file; anyone else is refused this one.
    if (::geteuid() != 0) {
        EXPECT_EQ(faultOf(dir.file("locked.doc")), "Permission denied");
    }
}

}  // namespace
