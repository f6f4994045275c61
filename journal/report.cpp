// SPDX-License-Identifier: GPL-3.0-or-later
// The report page: the summary, the renderer and its styles in one HTML file.
#include "journal/report.h"

#include "journal/renderer.h"

std::string report_page(const nlohmann::json& summary, bool russian) {
    std::string json = summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Inside a script element nothing may end it or open a comment ("</script>", "<!--"): every
    // <, > and & of the journal's strings (they stand only in strings) written as JSON escapes.
    std::string data;
    data.reserve(json.size());
    for (char c : json) {
        if (c == '<')
            data += "\\u003c";
        else if (c == '>')
            data += "\\u003e";
        else if (c == '&')
            data += "\\u0026";
        else
            data += c;
    }
    std::string lang = russian ? "ru" : "en";
    std::string page;
    page.reserve(data.size() + PROGRESS_JS.size() + PROGRESS_CSS.size() + 1024);
    page += "<!DOCTYPE html>\n<html lang=\"" + lang + "\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page +=
        russian ? "<title>«Кто там?»: успехи</title>\n" : "<title>«Кто там?»: progress</title>\n";
    page += "<style>\nbody { margin: 16px; background: #fff; }\n";
    page += PROGRESS_CSS;
    page += "</style>\n</head>\n<body>\n<main id=\"progress\"></main>\n";
    page += "<script type=\"application/json\" id=\"summary\">" + data + "</script>\n<script>\n";
    page += PROGRESS_JS;
    page += "</script>\n<script>\nKtotamProgress.render(document.getElementById('progress'),\n"
            "  JSON.parse(document.getElementById('summary').textContent), {lang: '" +
            lang + "'});\n</script>\n</body>\n</html>\n";
    return page;
}
