// Any byte string as the JSON mirror that `talver-tool import-json` reads: the
// import must end in a refusal with a reason or in a template the file format
// holds, whose links are judged exactly as loading would judge them, and whose
// export imports again to the same bytes. Nothing may crash or throw out.
#include "FuzzChecks.h"
#include "ImportedTreeCheck.h"
#include "JsonImport.h"
#include "JsonMirror.h"
#include "model/Template.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Template imported;
    std::string error;
    if (!TemplateFromJsonText(text, imported, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty());

    // Every accepted mirror fits the file format.
    std::vector<std::uint8_t> saved;
    FUZZ_CHECK(imported.SaveToBytes(saved));

    // The tree check agrees with what opening the saved file would repair.
    const bool sound = CheckImportedTree(imported, error);
    FUZZ_CHECK(sound == error.empty());
    Template loaded;
    LoadReport report;
    FUZZ_CHECK(loaded.LoadFromBytes(saved, &report));
    FUZZ_CHECK(sound == report.repairs.empty());
    if (sound) FUZZ_CHECK(loaded == imported);

    // Export and import again: the same template, byte for byte, and the same
    // verdict. The streamed export is exactly the JSON library's pretty print.
    const std::string exported = TemplateJsonText(imported);
    FUZZ_CHECK(exported == JsonText(Json::parse(exported)));
    Template again;
    FUZZ_CHECK(TemplateFromJsonText(exported, again, error));
    FUZZ_CHECK(CheckImportedTree(again, error) == sound);
    std::vector<std::uint8_t> resaved;
    FUZZ_CHECK(again.SaveToBytes(resaved));
    FUZZ_CHECK(resaved == saved);
    return 0;
}
