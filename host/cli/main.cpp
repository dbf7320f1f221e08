// zokap, the sample host: a command line over the module's exports. It stands in for an imaging toolkit, knows only the
// public header, and loads the module at run time.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "formats.h"

namespace host {
namespace {

constexpr const char* COMMENT_IDS =
    "Comment ids: 0 artist, 1 copyright, 2 date and time, 3 description (also a JPEG file's comment), 4 host "
    "computer,\n"
    "5 make, 6 model, 7 document name, 8 page name, 9 software; 21-40 and 158-174 Exif, 41-67 GPS, 181-226 IPTC.";

// Declares the commands and runs the one chosen. The options of all commands write into the same
// `arguments_`, so a field can serve several of them: `picture` is the output of load and stamp
// but the input of save. The callbacks hold `this`, so the object must stay where it was built
// until run() is done.
class CommandLine {
 public:
  CommandLine() {
    app_.require_subcommand(1);
    app_.footer(
        "Pictures are binary PGM or PPM files; grey ones of 8, 12 and 16 bits have maxval 255, 4095 and 65535.\n"
        "Exit status: 0 done, 1 failed, 2 the file holds no such comment, tag, thumbnail or FlashPix data.\n"
        "`zokap COMMAND --help` tells more.");
    addReadingCommands();
    addSave();
    addChangingCommands();
  }

  // Parsing only records the chosen command; it runs after the try block, so its own exceptions
  // pass on to main and are not taken for mistakes on the command line.
  int run(int argc, char** argv) {
    try {
      app_.parse(argc, argv);
    } catch (const CLI::Success& help) {
      // A request for help arrives as an exception too. Success derives from ParseError and has to
      // be caught before it. exit() prints the text and gives status 0.
      return app_.exit(help);
    } catch (const CLI::ParseError& error) {
      const auto chosen = app_.get_subcommands();
      // With a command chosen, the parser's own message is the most exact. Otherwise `zokap foo`
      // gives "'foo' is not a command", and `zokap` alone gives "a command is required".
      const std::string problem = !chosen.empty() ? error.what()
                                  : argc > 1      ? std::string("'") + argv[1] + "' is not a command"
                                                  : "a command is required";
      // Points to the help of the chosen command, as in `zokap info --help`, or else to the
      // general one.
      throw std::runtime_error(problem + "; see `zokap " + (chosen.empty() ? "" : chosen[0]->get_name() + " ") +
                               "--help`");
    }
    // Not null here: the parser insists on exactly one subcommand, and the callback of that one
    // has set it.
    command_(arguments_);
    // Output may still be buffered, and a full disk may show only now. Without this check the
    // program would report success for lost output.
    if (std::fflush(stdout) != 0) throw std::runtime_error("the output could not be written");
    return 0;
  }

 private:
  using Command = void (*)(const Arguments&);

  CLI::App& add(const char* name, Command command, const char* description) {
    CLI::App& entry = *app_.add_subcommand(name, description);
    entry.callback([this, command] { command_ = command; });
    // A subcommand inherits the footer of its parent. Clearing it keeps the general notes out of
    // each command's help; some commands then set a footer of their own.
    entry.footer("");
    entry.add_option("--page", arguments_.page, "Page of a TIFF file, from 1")->check(CLI::Range(1, 65535));
    return entry;
  }

  // Positional arguments are filled in the order of their declaration. FILE is declared here, so
  // whatever a caller adds to the result comes after it on the command line.
  CLI::App& addForFile(const char* name, Command command, const char* description) {
    CLI::App& entry = add(name, command, description);
    entry.add_option("FILE", arguments_.file, "The image file")->required();
    return entry;
  }

  // The one command that is about a page names it as its second argument, and so has no --page.
  CLI::App& addForPage(const char* name, Command command, const char* description) {
    CLI::App& entry = addForFile(name, command, description);
    // Both options would write to `arguments_.page`, so the inherited one goes before N is added.
    entry.remove_option(entry.get_option("--page"));
    entry.add_option("N", arguments_.page, "The page, from 1")->required()->check(CLI::Range(1, 65535));
    return entry;
  }

  void addReadingCommands() {
    addForFile("info", info, "Describe an image file");
    addForFile("load", load, "Decode an image file into a picture")
        .add_option("OUT", arguments_.picture, "The picture to write")
        ->required();
    addForFile("stamp", stamp, "Write a file's thumbnail as a picture")
        .add_option("OUT", arguments_.picture, "The picture to write")
        ->required();
    addForFile("comment", comment, "Print the bytes of one comment")
        .footer(COMMENT_IDS)
        ->add_option("ID", arguments_.commentId, "The comment's id")
        ->required();
    addForFile("tag", tag, "Print one TIFF or Exif tag")
        .add_option("TAG", arguments_.tag, "The tag's number")
        ->required();
    addForFile("extensions", extensions, "List a file's FlashPix streams and storages");
  }

  void addSave() {
    // Built on add() and not on addForFile(), because IN has to come before FILE.
    CLI::App& entry = add("save", save, "Code a picture as an image file, or as one page of a TIFF file");
    entry.footer(
        std::string("With a tiff- format, --page above 1 alone appends a page; without it the file starts anew.\n") +
        COMMENT_IDS);
    entry.add_option("IN", arguments_.picture, "The picture to read")->required();
    entry.add_option("FILE", arguments_.file, "The image file to write")->required();
    // Taken from the table of formats, so that an entry added there is accepted here and listed in
    // the help without further change.
    std::vector<std::string> names;
    names.reserve(FORMATS.size());
    for (const auto& [name, format] : FORMATS) names.push_back(name);
    entry.add_option("--format", arguments_.format, "The file's format")->required()->check(CLI::IsMember(names));
    // The meaning of the number depends on the format, so no range is checked while parsing.
    entry
        .add_option("--quality", arguments_.quality,
                    "2 to 255, and lower is finer: 15 suits photographs. 0 is lossless; kelm has presets -1 to -9")
        ->required();
    entry
        .add_option("--passes", arguments_.passes,
                    "Progressive passes, up to 10; 0 is sequential. Lossless JPEG, exif- and tiff-jpeg- formats and "
                    "kelm-no-header have none")
        ->check(CLI::Range(0, 10));
    entry.add_option("--stamp", arguments_.stamp, "A small picture to store as the thumbnail")->type_name("PICTURE");
    // An option that collects several values would also swallow the arguments after it. With one
    // value per --comment, `--comment 3=Harbour in.ppm out.jpg` still leaves IN and FILE their
    // own.
    entry.add_option("--comment", arguments_.comments, "A comment to store; may be repeated")
        ->type_name("ID=TEXT")
        ->allow_extra_args(false);
    CLI::Option* insert = entry.add_flag("--insert", arguments_.insert, "Put the new page before --page");
    // Excluding one option excludes the other in turn, so the order in which the two flags are
    // given does not matter.
    entry.add_flag("--replace", arguments_.replace, "Put the new page in the place of --page")->excludes(insert);
    entry.add_option("--tile", arguments_.tile, "Tiles of this size, in multiples of 16")->type_name("WxH");
    entry.add_flag("--motorola", arguments_.motorola, "Make a new TIFF file big-endian");
  }

  void addChangingCommands() {
    addForFile("set-comment", setComment, "Change comments 0 to 9 of a TIFF page in place")
        .footer(COMMENT_IDS)
        ->add_option("COMMENT", arguments_.comments, "The comments")
        ->type_name("ID=TEXT")
        ->required();

    CLI::App& tagEntry = addForFile("set-tag", setTag, "Change one tag of a TIFF page in place");
    tagEntry.add_option("TAG", arguments_.tag, "The tag's number")->required();
    tagEntry.add_option("TYPE", arguments_.tagType, "A TIFF type: 1 to 12, or byte, ascii, short, long, rational, ...")
        ->required();
    // Declared after TAG and TYPE, so that those two take their arguments before the values are
    // gathered.
    tagEntry.add_option("VALUE", arguments_.tagValues, "The values; a rational is N/D")->required();

    addForPage("delete-page", deletePage, "Delete one page of a TIFF file");
  }

  CLI::App app_{"Reads and writes JPEG, KELM and TIFF files through the zokap filter module.", "zokap"};
  Arguments arguments_;
  Command command_ = nullptr;
};

}  // namespace
}  // namespace host

// The command line is built inside the try block, so a failure while declaring the options is
// reported in the same form. Absence derives from Failure and must be caught first; otherwise its
// status 2 would turn into 1.
int main(int argc, char** argv) {
  try {
    return host::CommandLine().run(argc, argv);
  } catch (const host::Absence& absence) {
    std::fprintf(stderr, "zokap: %s\n", absence.what());
    return host::EXIT_ABSENT;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zokap: %s\n", failure.what());
    return host::EXIT_FAILED;
  }
}
