// The OBJ reader in chunks on several threads against the reader on one
// thread: for every fixture, generated model, hostile input and the cases
// made below, read with chunk sizes down to one byte (a chunk at every line
// start one may begin at), the same model to the byte, the same messages in
// the same order on the same streams, the same failure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/model_compare.h"
#include "kiv/obj_pipeline.h"
#include "kiv/test_support.h"

namespace {

using kiv::internal::chunkedReadsForTests;
using kiv::internal::setChunksForTests;

// Fixture directory from a macro that the build must define as a string literal. The tests below
// look in it, in its hostile subdirectory and, by way of two parent steps, in the fuzz corpus.
const std::string testData = TARNOWEL_TEST_DATA;

// Threads the chunked reads use here, whatever the machine has.
constexpr unsigned int THREADS = 4;

// Besides the plain names red and blue, two materials hold blanks: "Red Metal", and "Blue  Metal"
// with two blanks inside, two before it and a blank and a tab after it. The border cases name both
// in usemtl lines with differing blanks, so how names are trimmed has to come out alike in both
// ways of reading.
const char aLibrary[] =
    "# two materials\nnewmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 250\n"
    "newmtl blue\nKd 0 0 1\nillum 2\nnewmtl Red Metal\nKd 0.5 0 0\nNi 1.45\nnewmtl  Blue  Metal \t\n";
// Begins with a Kd before the first newmtl, so the library reader meets a property while no
// material is open.
const char bLibrary[] = "Kd 0.5 0.5 0.5\nnewmtl green\nKd 0 1 0\nNs 1000\n";

// One read: the model (null when it failed), what it printed, how it failed.
struct Read {
    // Owned by this struct: the destructor deletes it, so a test must not free it as well.
    KivModel* model = nullptr;
    std::string out, err;
    // Compared only when both reads failed; after a success its content plays no part.
    KivError error{};
    // Declaring the deleted copy constructor below takes away the implicit default constructor, so
    // it is asked for here.
    Read() = default;
    // A copy would hold the same model pointer and both destructors would delete it.
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    ~Read() {
        if (model) kivDeleteModel(model);
    }
};

// Runs the reader once with the given chunk size and records all it leaves behind. The result goes
// into a Read of the caller, as Read can't be copied. The chunk setting and the captured streams
// belong to the whole process, so calls must not overlap or nest.
template <typename Reader>
void readWith(size_t chunkbytes, const Reader& reader, Read& read) {
    setChunksForTests(chunkbytes, THREADS);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    read.model = reader(&read.error);
    // Text still in the stdio buffers has to reach the redirected streams before the captures end,
    // or it would be missing from this read and could turn up in the next one.
    std::fflush(stdout);
    std::fflush(stderr);
    read.out = testing::internal::GetCapturedStdout();
    read.err = testing::internal::GetCapturedStderr();
    // Puts the setting back, so that reads made outside this function don't inherit the chunk
    // size.
    setChunksForTests(0, 0);
}

// The output is compared first and for failed reads too, since messages printed before a failure
// must agree as well. The two streams are captured apart, so order is checked within each stream,
// not between them.
void expectSameRead(const Read& one, const Read& chunked, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(chunked.out, one.out);
    EXPECT_EQ(chunked.err, one.err);
    // A mismatch means that exactly one read failed; the message shown is the one of that read.
    // The assertion leaves this function only, so the caller goes on with its next chunk size.
    ASSERT_EQ(!chunked.model, !one.model) << (chunked.model ? one.error.message : chunked.error.message);
    if (!one.model) {
        // Both reads failed here: the text, the status, the stream flag and the line number must
        // agree. A chunk that counted lines from its own start would show up in the line.
        EXPECT_STREQ(chunked.error.message, one.error.message);
        EXPECT_EQ(chunked.error.status, one.error.status);
        EXPECT_EQ(chunked.error.tostdout, one.error.tostdout);
        EXPECT_EQ(chunked.error.line, one.error.line);
        return;
    }
    // An empty string stands for equal models; otherwise gtest prints the difference that was
    // found.
    EXPECT_EQ(modelDifference(one.model, chunked.model), "");
}

// Reads on one thread, then in chunks of each size, compared.
template <typename Reader>
void expectSameReads(const Reader& reader, const std::vector<size_t>& sizes) {
    // The reference read is made once and outlives the loop, while each chunked Read ends with its
    // round, so at most two models are held at a time.
    Read one;
    readWith(0, reader, one);
    for (size_t bytes : sizes) {
        Read chunked;
        readWith(bytes, reader, chunked);
        expectSameRead(one, chunked, "chunks of " + std::to_string(bytes));
    }
}

// The text read by kivParseOBJ as if it stood at `path`.
void expectSameParse(const std::string& text, const std::string& path, const std::vector<size_t>& sizes) {
    // The length is passed along, so the text needn't end in a zero byte for the reader. The path
    // is only a name to resolve libraries against; the callers pass names of files that they don't
    // write.
    expectSameReads([&](KivError* error) { return kivParseOBJ(text.data(), text.size(), path.c_str(), error); }, sizes);
}

// Unlike expectSameParse this goes through the reader that opens the file itself, so failures tied
// to the real path are compared too.
void expectSameFileRead(const std::string& path, const std::vector<size_t>& sizes) {
    expectSameReads([&](KivError* error) { return kivReadOBJChecked(path.c_str(), error); }, sizes);
}

// Size 1 gives the most borders; the others leave some lines together and so move the borders. The
// three lines of triangle take 24 bytes, so a size of 7 is less than one of its lines, while 40
// spans them all and reaches into what follows.
const std::vector<size_t> smallSizes = {1, 2, 7, 40, 300};

// Looks at one directory without its subdirectories, which is why the hostile files are listed by
// a call of their own. A missing directory throws and so fails the test.
std::vector<std::string> filesIn(const std::string& directory, const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == extension) names.push_back(entry.path().string());
    // The order of a directory iterator is unspecified; sorting makes the runs go through the
    // files in the same order.
    std::sort(names.begin(), names.end());
    return names;
}

// A directory with the two libraries the fixtures name.
struct LibraryDir {
    // Must outlive the reads that use path(), because the libraries are opened while a text is
    // being parsed.
    TempDir dir;
    LibraryDir() {
        dir.write("a.mtl", aLibrary);
        dir.write("b.mtl", bLibrary);
    }
    // Gives a name inside the directory without creating a file, which is enough for "mtllib
    // a.mtl" in a parsed text to find the library beside it.
    std::string path(const std::string& name) const { return dir.file(name); }
};

TEST(ReadOBJChunks, FixturesAndHostileFilesReadAlike) {
    std::vector<std::string> files = filesIn(testData + "/hostile", ".obj");
    for (const std::string& file : filesIn(testData, ".obj")) files.push_back(file);
    // Without this floor a wrong or emptied directory would make the loop do nothing and the test
    // pass.
    ASSERT_GT(files.size(), 30u);
    for (const std::string& file : files) expectSameFileRead(file, smallSizes);
}

TEST(ReadOBJChunks, FuzzCorpusReadsAlike) {
    LibraryDir libraries;
    const std::vector<std::string> files = filesIn(testData + "/../../fuzz/corpus/obj", ".obj");
    ASSERT_GT(files.size(), 20u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The corpus file is parsed under a path beside the two libraries rather than its own, so
        // its mtllib lines find them.
        expectSameParse(readFile(file), libraries.path("fuzz.obj"), smallSizes);
    }
}

TEST(ReadOBJChunks, GeneratedModelsReadAlikeInChunks) {
    ASSERT_TRUE(generatedModels().made);
    const char* files[] = {"woman.obj",  "dwarf_attack.obj", "streetlight.obj", "bottle.obj",
                           "wizard.obj", "ch10.obj",         "soccerball.obj",  "book.obj"};
    // The result is dropped on purpose: taking the totals here lets the ones taken after the loop
    // cover this loop's reads alone.
    chunkedReadsForTests();
    for (const char* file : files) {
        const std::string path = generatedModels().dir.file(file);
        SCOPED_TRACE(file);
        std::vector<size_t> sizes = {997, 65536};
        // One-byte chunks make a chunk at nearly every line, so only files below 200000 bytes are
        // read that way.
        if (readFile(path).size() < 200000) sizes.push_back(1);
        expectSameFileRead(path, sizes);
    }
    // Clean files: every chunked read counted and filled in chunks.
    const kiv::internal::ChunkedReads reads = chunkedReadsForTests();
    // Eight files at two sizes make 16 chunked reads, so passing 16 takes at least one file small
    // enough to be read with size 1 as well. Changing the list or the sizes means changing this
    // number.
    EXPECT_GT(reads.reads, 16u);
    EXPECT_EQ(reads.counted, reads.reads);
    EXPECT_EQ(reads.filledinchunks, reads.reads);
}

// Cases on the chunks' borders: statements that run on past a line end,
// group and material lines on either side of a border, the lines the two
// passes read differently, failures in a late chunk, line ends of every kind.
struct BorderCase {
    const char* name;
    std::string text;
};

// Three vertex lines of 8 bytes each. With them alone, "f 1 2 3" is valid and 4 is the first index
// out of range; substr(0, 8) gives exactly the first vertex line.
const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

std::vector<BorderCase> borderCases() {
    std::string manygroups;
    // 300 rounds over 150 names, so each group is met twice, 150 rounds apart. The usemtl comes
    // after the face and so acts on the next round's: group0's first face has no material set
    // before it, while its second follows round 149, where 149 % 3 is 2, and so comes under red.
    for (int i = 0; i < 300; ++i)
        manygroups += "g group" + std::to_string(i % 150) + "\nf 1 2 3\nusemtl " + (i % 3 ? "red" : "blue") + "\n";
    // Each round adds one vertex and then asks for the last three, so a chunk has to know how many
    // came before it. In the first round only one vertex stands, and -2 and -3 point before the
    // first; from the third round on all three exist.
    std::string relative;
    for (int i = 0; i < 40; ++i)
        relative += "v " + std::to_string(i) + " 1 2\nvt 0.5 0.25\nvn 0 0 1\nf -1/-1/-1 -2/-1/-1 -3/-1/-1\n";
    // In "long lines cut at 127" the lengths are exact: after the g, one blank and 126 n make 127
    // characters, so the following "f 1 2 3" falls just past the cut. In the second line one
    // blank, 125 x and the first f make 127, leaving a lone f at the line end. Changing a length
    // by one moves the cut and loses the case.
    return {
        {"groups and materials on both sides", "mtllib a.mtl\n" + triangle +
                                                   "usemtl blue\nf 1 2 3\ng one\nf 1 2 3\ng two\nusemtl red\nf 1 2 3\n"
                                                   "g one\nusemtl  x   blue  extra\nf 3 2 1\ng two\ng two\nf 1 1 1\n"
                                                   "g\nf 1 2 3\ng one\nf 2 3 1\n"},
        {"usemtl before mtllib, unknown names", triangle + "usemtl red\nf 1 2 3\nusemtl nothing\ng a\nf 1 2 3\n"
                                                           "mtllib a.mtl\nusemtl red\ng b\nusemtl Red\nf 1 2 3\n"},
        {"two libraries, the last kept", triangle + "mtllib a.mtl\ng x\nusemtl red\nf 1 2 3\nmtllib b.mtl\n"
                                                    "g y\nusemtl green\nf 1 2 3\nusemtl red\n"},
        {"many groups", "mtllib a.mtl\n" + triangle + manygroups},
        {"material names with blanks", "mtllib a.mtl\n" + triangle +
                                           "g a\nusemtl Red Metal\nf 1 2 3\ng b\nusemtl  Blue  Metal\t\nf 1 2 3\n"
                                           "g c\nusemtl Metal\nf 1 2 3\nusemtl\ng d\nusemtl \nf 1 2 3\n"},
        {"libraries named again and again", triangle + "mtllib a.mtl\nusemtl red\nmtllib b.mtl\nmtllib a.mtl\n"
                                                       "g x\nusemtl blue\nf 1 2 3\nmtllib a.mtl\nmtllib b.mtl\n"
                                                       "mtllib b.mtl\nmtllib a.mtl\ng y\nusemtl Red Metal\nf 1 2 3\n"},
        {"a library named again, then a missing one", triangle + "mtllib a.mtl\nmtllib b.mtl\nmtllib a.mtl\n"
                                                                 "f 1 2 3\nmtllib none.mtl\nmtllib a.mtl\n"},
        {"several materials in one group", "mtllib a.mtl\n" + triangle +
                                               "g box\nusemtl red\nf 1 2 3\nf 1 2 3\nusemtl blue\nf 1 2 3\nusemtl red\n"
                                               "f 3 2 1\nusemtl blue\nusemtl red\nf 1 1 1\nusemtl x\nf 2 2 2\n"},
        {"groups met again under other materials",
         "mtllib a.mtl\n" + triangle +
             "f 1 2 3\nusemtl red\nf 1 2 3\ng a\nf 1 2 3\ng b\nusemtl blue\nf 1 2 3\ng a\nf 1 2 3\ng b\n"
             "f 2 2 2\ng a\nusemtl red\nf 3 3 3\ng a\nf 1 1 1\nusemtl blue\ng a\nf 2 3 1\nusemtl none\n"},
        {"a face keyword at a line end takes the next line's token", triangle + "f\ng x\nf 1 2 3\nf  \n\ng y\nf 1 2\n"},
        {"a face keyword at a line end swallows the next keyword", "v 0 0 0\nf 1 1 2\nf\nv 1 2 3\n"},
        {"a face's first corner after blank lines", triangle + "f\n\n\n1 2 3\ng z\nf 1 2 3\n"},
        {"corners on the next lines", triangle + "f 1 2\n3\nf 1\n2\n3 1\ng a\nf 1 2 3\n"},
        {"floats on the next lines", "v 1\n2\n3\nv 4 5\n6\nvn 0\n0 1\nvt\n0.5\n0.25\nf 1 2 2\n"},
        {"numbers that are words", "v 1 2\ninf\nv nan\n-nan 1\nv 1 2\nNaN\nv 1 2 3\ninfinity\ng a\nf 1 2 3\n"},
        {"a face after a vertex (the passes disagree)", "v 0 0 0\nv 1 0 0\nv 0 1 0 f\n1 2 3\nf 1 2 3\ng b\nf 1 1 1\n"},
        {"a vertex after a normal", "v 0 0 0\nvn 0 0 1 v\n7 8 9\nf 1 1 1\ng a\nf 1 1 1\nv 1 1 1\nf 2 2 2\n"},
        {"a group the counting pass skipped", "v 0 0 0\ng a\nf 1 1 1\nvt 0 0 f 1 1 1 g b\nf 1 1 1\ng b\nf 1 1 1\n"},
        {"a group line only the filling pass meets, naming a group made before",
         "v 0 0 0\ng a\nf 1 1 1\ng b\nf 1 1 1\nvt 0 0 g a\nf 1 1 1\ng a\nf 1 1 1\nvn 0 0 1 usemtl red\nf 1 1 1\n"},
        {"a face the filling pass skips",
         "v 0 0 0\nmtllib a.mtl" + std::string(130, ' ') + "f 1 1 1\nf 1 1 1\ng a\nf 1 1 1\n"},
        {"long lines cut at 127", triangle + "g " + std::string(126, 'n') + "f 1 2 3\nf 1 2 3\n#" +
                                      std::string(300, 'c') + "\ng " + std::string(125, 'x') + "ff\ng a\nf 1 2 3\n"},
        {"relative indices across chunks", relative},
        {"dangling indices in several chunks",
         triangle + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/2\ng a\nf 1/1/1 2/3/1 3/1/1\n#\nf 1//1 2//0 3//1\n"
                    "g b\nf 1/1/1 2/1/1 3/1/1\nf 3/1/-4 2/1/1 1/1/1\n"},
        {"a refused index in a late chunk", "mtllib a.mtl\nusemtl none\n" + triangle +
                                                "f 1 2 3\ng a\nusemtl red\nf 1/1/1 2/9/1 3/1/1\nusemtl what\nf 1 2 4\n"
                                                "f 1 2 5\nusemtl again\n"},
        {"a refused index after a surplus face", "v 0 0 0\nv 1 0 0\nv 0 1 0 f\n1 2 3\nusemtl x\nf 1 2 -4\n"},
        {"an unknown token in a late chunk", "mtllib a.mtl\n" + triangle + "usemtl red\nf 1 2 3\ng a\nvp 1 2\n"},
        {"an unknown token before a missing library", triangle + "g a\nvx\nmtllib none.mtl\n"},
        {"a missing library in a late chunk", triangle + "g a\nf 1 2 3\nusemtl red\nmtllib none.mtl\nvx\n"},
        {"a library that is a directory", "mtllib .\n" + triangle},
        {"no final line end, face", triangle + "g a\nf 1 2 3"},
        {"no final line end, group", triangle + "f 1 2 3\ng last"},
        {"no final line end, usemtl", "mtllib a.mtl\n" + triangle + "f 1 2 3\nusemtl red"},
        {"no final line end, bare face", triangle + "f 1 2 3\nf"},
        {"carriage returns", "mtllib a.mtl\r\n" + triangle +
                                 "g a\r\nusemtl red\r\nf 1 2 3\r\ng\r\nf 1\r\n2 3\r\n"
                                 "usemtl\r\nf\r\n1 2 3\r\n"},
        {"lone carriage returns", "v 1 2 3\rv 4 5 6\rf 1 2 2\rg x\r\n" + triangle + "f 1 2 3\rg y\rf 1 1 1\n"},
        {"a byte-order mark", "\xEF\xBB\xBFmtllib a.mtl\n" + triangle + "usemtl red\nf 1 2 3\ng a\nf 1 2 4\n"},
        {"a byte-order mark before a face",
         "\xEF\xBB\xBF" + triangle.substr(0, 8) + "f 1 1 1\nf 1 1 1\ng b\nf 1 1 1\n"},
        {"empty", ""},
        {"blank lines only", "\n\n  \n\t\n"},
        {"long runs of blanks", triangle + std::string(5000, '\n') + "g a\nf 1 2 3\n" + std::string(4090, ' ') +
                                    "\ng b\nf 1 2 3\n\t\r\n\v\f \ng c\n" + std::string(4097, '\n') + "f 1 2 3\n"},
        {"one line", "v 1 2 3"},
    };
}

TEST(ReadOBJChunks, BorderCasesReadAlike) {
    LibraryDir libraries;
    chunkedReadsForTests();
    for (const BorderCase& c : borderCases()) {
        SCOPED_TRACE(c.name);
        // Each case gets five chunked reads as written and two more with the line ends changed
        // below.
        expectSameParse(c.text, libraries.path("border.obj"), smallSizes);
        std::string crlf;
        // Puts a carriage return before every line feed. Cases that already hold "\r\n" come out
        // with "\r\r\n", one more kind of line end.
        for (char ch : c.text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        expectSameParse(crlf, libraries.path("border.obj"), {1, 7});
    }
    // The chunked reads did go in chunks, and the filling pass of the ones
    // that counted went in chunks too.
    const kiv::internal::ChunkedReads reads = chunkedReadsForTests();
    EXPECT_GT(reads.reads, 100u);
    // A share instead of the equality used for the generated models, since this table also holds
    // texts that fail and texts on which the two passes disagree.
    EXPECT_GT(reads.counted, reads.reads / 2);
    EXPECT_GT(reads.filledinchunks, reads.counted / 2);
}

// Texts made of random lines of every kind the reader knows and some it
// does not, with blanks and line ends of every kind between.
std::string randomText(std::mt19937& random) {
    const char* lines[] = {
        "v 1 2 3",
        "v -1.5 2e3 0.25",
        "v 1 2",
        "vn 0 0 1",
        "vt 0.5 0.5",
        "vt 1",
        "f 1 2 3",
        "f 1/1/1 2/1/1 3/1/1 1/1/1",
        "f 1//1 2//1 3//1",
        "f 1/1 2/1 3/1",
        "f -1 -2 -3",
        "f 1 2 3 4 5",
        "f",
        "f 1",
        "f 1/",
        "f 1 2 9",
        "f 1/9/1 2/1/1 3/1/1",
        "g a",
        "g b",
        "g",
        "g a b",
        "usemtl red",
        "usemtl blue",
        "usemtl none",
        "usemtl",
        "mtllib a.mtl",
        "mtllib b.mtl",
        "mtllib a.mtl b.mtl",
        "# comment f",
        "o object",
        "s 1",
        "l 1 2",
        "1 2 3",
        "-1",
        "nan",
        "inf",
        "x",
        "vp 1",
        "v 1 2 3 f",
        "vt 0 0 f 1 1 1 g c",
        "ff 1 2 3",
    };
    // The plain line feed stands three times among eight entries, so it is drawn more often than
    // the others. A lone "\r" leaves two statements on what a reader splitting at line feeds takes
    // for one line.
    const char* ends[] = {"\n", "\n", "\n", "\r\n", "\r", " \n", "\n\n", "\t\n"};
    std::string text;
    // Between 1 and 40 lines, so the text has at least one line even before the last byte is
    // dropped.
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
        text += lines[random() % (sizeof lines / sizeof *lines)];
        text += ends[random() % (sizeof ends / sizeof *ends)];
    }
    // About one text in four loses its last byte and may end without a line end. After "\r\n" only
    // the line feed goes and a carriage return stays last.
    if (random() % 4 == 0 && !text.empty()) text.pop_back();
    return text;
}

TEST(ReadOBJChunks, RandomTextsReadAlike) {
    LibraryDir libraries;
    // A fixed seed, and plain remainders instead of the library's distributions, whose results
    // differ between implementations: the standard fixes the output of mt19937, so text 37 is the
    // same text on every machine.
    std::mt19937 random(15);
    for (int i = 0; i < 400; ++i) {
        // Most texts without the lines that end every read early.
        std::string text = randomText(random);
        // Three texts in four are thinned out; those whose number divides by 4 keep their fatal
        // lines, so early failures are compared as well.
        if (i % 4) {
            for (const char* fatal : {"vp 1", "x\n"}) {
                // Each erase takes two bytes, so the search ends once no match is left. Of "vp 1"
                // the " 1" remains as a loose number; of "x\n" nothing remains.
                size_t at;
                while ((at = text.find(fatal)) != std::string::npos) text.erase(at, 2);
            }
        }
        // The trace carries the whole text, so a failure can be repeated from the log alone.
        SCOPED_TRACE("text " + std::to_string(i) + ": " + text);
        expectSameParse(text, libraries.path("random.obj"), {1, 5});
    }
}

// Long lines and faces, as the hostile inputs hold them.
TEST(ReadOBJChunks, LongLinesAndFacesReadAlike) {
    LibraryDir libraries;
    const std::string longWord(20000, 'x');
    // 20000 digits are far beyond the range of a double and of any built-in integer; the cases use
    // the number once as a coordinate and once as a face index.
    const std::string longNumber(20000, '7');
    // The vertices 1 to 1000 and a single face line that names them all, for a face with a
    // thousand corners. Used three times in the last case, it also has to be carried over into a
    // second group.
    std::string thousand, fan = "f";
    for (int k = 1; k <= 1000; ++k) {
        thousand += "v " + std::to_string(k) + " 0 0\n";
        fan += " " + std::to_string(k);
    }
    const std::string cases[] = {
        "#" + longWord + "\n" + triangle + "f 1 2 3\n",
        triangle + "g " + longWord + "\nf 1 2 3\ng a\nf 1 2 3\n",
        "mtllib a.mtl\n" + triangle + "usemtl " + longWord + "\nf 1 2 3\n",
        "v " + longNumber + " 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
        triangle + "f 1 2 " + longNumber + "\n",
        triangle + "f 1" + std::string(20000, ' ') + "2 3\ng a\nf 1 2 3\n",
        thousand + fan + "\n" + fan + "\ng b\n" + fan + "\n",
    };
    // The larger sizes are still shorter than the 20000-byte words, so one line outruns its chunk
    // by several times the chunk's length.
    for (const std::string& text : cases) expectSameParse(text, libraries.path("long.obj"), {1, 100, 5000});
}

// Several threads, each reading a text of its own of more than 8 MiB in
// chunks at the same time: each gets the model the reader on one thread
// makes of its text (and, under ThreadSanitizer, no two reads touch the
// same memory).
TEST(ReadOBJChunks, ThreadsReadingDifferentTextsAtOnceAgree) {
    constexpr int READERS = 4;
    std::vector<std::string> texts(READERS);
    for (int r = 0; r < READERS; ++r) {
        std::string& text = texts[r];
        text.reserve(size_t{9} << 20);
        // Runs until the text is 4096 bytes past 8 MiB; the 9 MiB reserved above spare it from
        // being moved while it grows. The index i equals the number of vertices written so far,
        // this round's included.
        for (int i = 1; text.size() < (size_t{8} << 20) + 4096; ++i) {
            text +=
                "v " + std::to_string(i) + " " + std::to_string(r) + " 0.5\nvt 0.25 " + std::to_string(i % 7) + "\n";
            // Begins with the third vertex, as -3 needs three of them: for i = 3 the corners are
            // vertices 3, 2 and 1, the last with the newest texture coordinate.
            if (i > 2) text += "f " + std::to_string(i) + "/1 " + std::to_string(i - 1) + "/2 -3/-1\n";
            // Reader r cycles through 3 + r group names. For r = 0 vertex 5000 opens part1, 10000
            // part2, 15000 part0 and 20000 part1 again. With r in the vertices as well, data mixed
            // up between two reads shows in the comparison.
            if (i % 5000 == 0) text += "g part" + std::to_string((i / 5000) % (3 + r)) + "\n";
        }
    }
    // The models on one thread, one text after the other.
    std::vector<KivModel*> alone(READERS);
    const char* asked = std::getenv("KIV_THREADS");
    // Copied, because the pointer from getenv may go stale once the variable is changed. The
    // pointer itself still tells a variable that was unset from one that was empty.
    const std::string saved = asked ? asked : "";
    // Changed and put back while no reader thread runs, since changing the environment while
    // another thread looks at it is a data race.
    setEnvironment("KIV_THREADS", "1");
    for (int r = 0; r < READERS; ++r) {
        KivError error{};
        alone[r] = kivParseOBJ(texts[r].data(), texts[r].size(), "alone.obj", &error);
        ASSERT_NE(alone[r], nullptr) << error.message;
    }
    if (asked) {
        setEnvironment("KIV_THREADS", saved.c_str());
    } else {
        setEnvironment("KIV_THREADS", nullptr);
    }
    // All texts at once, each in chunks on three threads of its own.
    std::vector<KivModel*> together(READERS, nullptr);
    // Set before the threads start and reset after they are joined, because all readers share this
    // setting. With chunks of 1 MiB a text of more than 8 MiB is split into several.
    setChunksForTests(size_t{1} << 20, 3);
    chunkedReadsForTests();
    std::vector<std::thread> readers;
    for (int r = 0; r < READERS; ++r)
        readers.emplace_back([&, r] {
            // Each thread has its own error and writes its own element of a vector sized
            // beforehand, so no lock is needed. The index r is captured by value, as the loop goes
            // on changing its own.
            KivError error{};
            together[r] = kivParseOBJ(texts[r].data(), texts[r].size(), "alone.obj", &error);
        });
    // The models and the totals may be looked at only once every reader has finished.
    for (std::thread& reader : readers) reader.join();
    const kiv::internal::ChunkedReads reads = chunkedReadsForTests();
    setChunksForTests(0, 0);
    // Exactly one chunked read for each reader, which holds because the totals were taken just
    // before the threads started.
    EXPECT_EQ(reads.reads, static_cast<size_t>(READERS));
    EXPECT_EQ(reads.filledinchunks, static_cast<size_t>(READERS));
    for (int r = 0; r < READERS; ++r) {
        SCOPED_TRACE("text " + std::to_string(r));
        // Checked before the comparison, which needs two models; a null here ends the test.
        ASSERT_NE(together[r], nullptr);
        EXPECT_EQ(modelDifference(alone[r], together[r]), "");
        kivDeleteModel(together[r]);
        kivDeleteModel(alone[r]);
    }
}

}  // namespace
