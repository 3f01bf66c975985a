/*
 * Holds every user-visible text as a key with its English wording, and looks texts up by key with
 * a linear strcmp scan over that table. TranslateText finds the entry, asks ProgramTextTranslation
 * for the key and uses the English when the answer is empty; a key not in the table comes back as
 * its own spelling. TranslateCount first tries a "_one" variant of the key when the count is
 * exactly 1, then goes through TranslateText. EnglishText skips translation entirely, and
 * ProgramTexts exposes the whole table without copying it.
 */
#include "i18n/ProgramTexts.h"

#include "i18n/Language.h"

#include <cstring>

namespace {

// Grouped by the part of the program that shows them; new texts are added to their group.
constexpr TProgramText Texts[] = {
    // Refusals before anything is sent.
    {"error_caption", "Error"},
    {"refuse_separator", "The value of \"%1\" must not contain \",\", \"(\", \")\" or \"!\"."},
    {"refuse_long_value", "The value of \"%1\" is too long: the command would be %2 bytes, at most %3 can be sent."},
    {"refuse_not_number", "%1 is not a number."},
    {"refuse_unsendable", "The value of \"%1\" holds a character that cannot be sent to the tracker."},
    {"refuse_latitude_range", "%1 must be a latitude from -90 to 90, not %2."},
    {"refuse_longitude_range", "%1 must be a longitude from -180 to 180, not %2."},
    {"refuse_range", "%1 must be a whole number from %2 to %3."},
    {"refuse_empty", "%1 must not be empty."},
    {"refuse_no_choice", "Choose a value for %1."},
    {"refuse_not_params", "\"%1\" is no parameter file: it has no section \"Para\" with the keys of a parameter set. Nothing was loaded."},
    // The window's status line: what ended an exchange or stopped a Write without a box.
    {"status_no_answer", "No answer from the tracker."},
    {"status_write_stopped", "Nothing was written: %1 is not a whole number."},
    // Parameter files.
    {"params_saved", "Parameters saved to"},
    {"params_loaded", "Parameters loaded from"},
    {"folder_not_created", "The folder cannot be created."},
    // Serial line.
    {"port_no_device", "No device has this port number"},
    {"port_line_lost", "The connection to the tracker was lost; the port has been closed."},
    {"port_list_line", "-- COM%1 = %2"},
    {"port_hint_join_group", "To use %1 your user must belong to the group \"%2\": run \"sudo usermod -aG %2 $USER\", then log out and log in again."},
    {"port_hint_log_in_again", "Your user belongs to the group \"%2\" that may use %1, but this session began before it joined: log out and log in again."},
    {"port_hint_owner_only", "Only \"%2\" may use %1: ask the administrator for access (for example a udev rule that gives the device to the group dialout)."},
    {"port_hint_busy", "Another program holds the port. Close it, then open the port again."},
    {"port_hint_busy_named", "Another program holds the port: %1. Close it, then open the port again."},
    {"port_holder", "%1 (process %2)"},
    // The second line of the box of a port that did not open: the device and the system's reason.
    {"port_open_reason", "%1: %2"},
    {"port_reason_missing", "No such file or directory"},
    {"port_reason_denied", "Permission denied"},
    {"port_reason_busy", "Device or resource busy"},
    // Tooltip of a status value shown after the port closed.
    {"status_stale", "%1 (from the last tracker, read before the port was closed)"},
    // Console.
    {"console_not_sent", "Not sent: %1"},
    {"console_no_answer", "No answer to \"%1\" within %2 seconds."},
    {"console_no_answer_one", "No answer to \"%1\" within %2 second."},
    // Start-up.
    {"settings_unreadable", "The settings file \"%1\" cannot be read, so it is left as it is and the defaults are used for this run. %2"},
    {"language_next_start", "The window's captions change to this language at the next start; messages and log lines use it from now on."},
    // Map.
    {"map_settings_button", "Map settings..."},
    {"map_settings_caption", "Map settings"},
    {"map_provider_label", "Map:"},
    {"map_provider_osm", "OpenStreetMap (no key needed)"},
    {"map_provider_google", "Google Maps (needs a key)"},
    {"map_provider_tiles", "Own tile server"},
    {"map_google_key_label", "Google Maps key:"},
    {"map_tile_url_label", "Tile address:"},
    {"map_tile_attribution_label", "Tile attribution:"},
    {"map_settings_note", "The tile address needs {z}, {x} and {y}, for example https://tiles.example.com/{z}/{x}/{y}.png or file:///home/user/tiles/{z}/{x}/{y}.png. The choice is kept in the settings file and used from the next \"Load Google Map\"."},
    {"map_settings_ok", "OK"},
    {"map_settings_cancel", "Cancel"},
    {"map_google_needs_key", "Google Maps needs a key. Enter your key, or choose OpenStreetMap, which needs none."},
    {"map_tile_url_bad", "The tile address \"%1\" cannot be used: it must begin with http://, https:// or file:// and contain {z}, {x} and {y}."},
    {"map_settings_unreadable", "The settings file \"%1\" cannot be read, so the map choice is not saved. %2"},
    {"map_notice_script", "The map could not be loaded from %1. Check the network connection, or choose OpenStreetMap in \"Map settings...\"."},
    {"map_notice_timeout", "The map did not arrive from %1 within %2 seconds. Check the network connection, or choose another map in \"Map settings...\"."},
    {"map_notice_tiles", "No map tiles could be loaded from %1. Check the network connection, or choose another map in \"Map settings...\". Fences can still be typed in the editor."},
    {"map_notice_key", "Google Maps refused the key. Set a valid key in \"Map settings...\", or choose OpenStreetMap, which needs none."},
    {"map_notice_no_key", "Google Maps needs a key. Set one in \"Map settings...\", or choose OpenStreetMap, which needs none."},
    {"map_not_ready", "The map is not ready yet. Wait until it shows, then try again."},
    {"browser_no_sandbox", "The program runs as root, so the map's browser runs without its sandbox. Run the program as an ordinary user to keep it."},
    {"map_not_loading", "%1 not loading !"},
    // Status widgets.
    {"status_tip", "%1 %2"},
    {"meter_level", "%1 / %2"},
    {"meter_percent", "%1%"},
    {"lamp_name", "Connection"},
    {"lamp_open", "open"},
    {"lamp_closed", "closed"},
    {"lamp_tip", "Connection: %1"},
    {"progress_name", "Commands done"},
    {"progress_tip", "Commands done: %1"},
    {"status_query", "Read the tracker's status"},
    // Batch configuration.
    {"fence_file_type", "\"%1\" is not a fence file: its name must end in .geojson, .json, .csv or .kml."},
    {"fence_file_line", "Line %1: %2"},
    {"fence_file_feature", "Feature %1: %2"},
    {"fence_bad_columns", "a fence line holds 6 values (number, name and four corners), this one %1"},
    {"fence_bad_number", "the fence number \"%1\" is not a whole number from 1 to 64"},
    {"fence_given_twice", "fence %1 is given twice (first in %2)"},
    {"fence_bad_name", "the name \"%1\" is not one the tracker takes: at most %2 letters A-Z, digits, spaces, \"-\" and \"_\""},
    {"fence_bad_longitude", "the longitude \"%1\" is not a number from -180 to 180"},
    {"fence_bad_latitude", "the latitude \"%1\" is not a number from -90 to 90"},
    {"fence_not_polygon", "the feature is not a Polygon"},
    {"fence_not_rectangle", "the polygon is not a rectangle along meridians and parallels"},
    {"fence_not_json", "the file is not JSON: %1 (line %2)"},
    {"fence_not_collection", "the file is not a GeoJSON FeatureCollection"},
    {"fence_export", "Export Fences..."},
    {"fence_import", "Import Fences..."},
    {"fence_file_filter", "Fence files"},
    {"fence_exported", "The fences were written to \"%1\"."},
    {"fence_imported", "%1 fences were read from \"%2\"; the other fences are empty. Write them to the tracker with \"%3\"."},
    {"fence_imported_one", "%1 fence was read from \"%2\"; the other fences are empty. Write it to the tracker with \"%3\"."},
    {"fence_import_refused", "Nothing was imported from \"%1\":"},
    {"fence_more_problems", "... and %1 more wrong lines."},
    {"fence_more_problems_one", "... and %1 more wrong line."},
    {"fence_file_too_large", "\"%1\" is %2 bytes long: too large for a file of 64 fences."},
    {"fence_file_placemark", "Placemark %1: %2"},
    {"fence_takes_number", "becomes fence %1"},
    {"fence_takes_number_named", "\"%1\" becomes fence %2"},
    {"fence_name_cut", "the name \"%1\" is cut to \"%2\" (a fence name holds at most %3 characters)"},
    {"fence_bounding", "the polygon is not a rectangle along meridians and parallels: the rectangle around it is taken, which adds %1 km² (%2%) to its area"},
    {"fence_bounding_no_area", "the polygon encloses no area: the rectangle around its points is taken"},
    {"fence_not_area", "a %1 is not an area: skipped"},
    {"fence_no_shape", "holds no shape: skipped"},
    {"fence_no_room", "no fence number is left for it or for those after it: a tracker holds %1 fences"},
    {"fence_more_notices", "... and %1 more changes."},
    {"fence_more_notices_one", "... and %1 more change."},
    {"fence_kmz", "\"%1\" is a KMZ file (a zipped KML), which this program cannot unpack: unzip it and import the doc.kml inside."},
    {"fence_not_kml", "the file is not KML: %1 (line %2)"},
    {"fence_not_kml_root", "the file is not a KML document"},
    {"fence_import_changes", "Importing \"%1\" replaces the 64 fences on the page. On the way in:"},
    {"fence_import_replace", "Replace the fences"},
    {"fence_import_cancel", "Cancel"},
    {"verify_check", "verify writes"},
    {"verify_caption", "Verification"},
    {"verify_differs", "The tracker holds other values than were written:"},
    {"verify_row", "%1: written \"%2\", read back \"%3\""},
    {"verify_row_answer", "%1: written \"%2\", answered \"%3\""},
    {"verify_fence", "Geo-fence %1"},
    {"verify_no_answer", "The tracker did not answer while its values were read back."},
    {"compare_button", "Compare"},
    {"compare_title", "Pages and tracker %1"},
    {"compare_field", "Field"},
    {"compare_pages", "On the pages"},
    {"compare_tracker", "On the tracker"},
    {"compare_write_all", "Write the pages to the tracker"},
    {"compare_take", "Take the tracker's values"},
    {"compare_no_answer", "The tracker did not answer: nothing to compare."},
    {"provision_button", "Provision..."},
    {"provision_title", "Provision trackers"},
    {"provision_params", "Parameter file:"},
    {"provision_fences", "Fence file:"},
    {"provision_start", "Start"},
    {"provision_stop", "Stop"},
    {"provision_no_params", "\"%1\" is not a parameter file that can be read."},
    {"provision_waiting", "Waiting for a tracker on %1..."},
    {"provision_remove", "Take the tracker away; the next one is provisioned when it answers."},
    {"provision_stopped", "Stopped."},
    {"provision_pass", "PASS"},
    {"provision_fail", "FAIL"},
    {"provision_tracker", "ID %1, firmware %2"},
    {"provision_step_identify", "Asking the tracker who it is"},
    {"provision_step_write", "Writing the settings"},
    {"provision_step_fences", "Writing %1 geo-fences"},
    {"provision_step_read_back", "Reading everything back"},
    {"provision_step_done", "Compared"},
    {"provision_refused", "A value on the pages cannot be written; nothing was sent."},
    {"provision_lost", "The tracker stopped answering."},
    {"station_add_port", "Add port"},
    {"station_remove_port", "Remove this port"},
    {"station_again", "AGAIN"},
    {"station_capture", "Mark trackers already in today's report as again"},
    {"station_counters", "Passed %1, failed %2"},
    {"station_counters_rate", "Passed %1, failed %2, %3 trackers per hour"},
    {"station_counters_rate_one", "Passed %1, failed %2, %3 tracker per hour"},
    {"station_running", "Provisioning on %1 ports."},
    {"station_running_one", "Provisioning on %1 port."},
    {"station_no_ports", "No port to provision: plug in a USB serial device or add a port."},
    {"station_rows_not_saved", "Rows are not being saved to the report: %1"},
    {"station_provision_again", "Provision it again"},
    {"station_no_device", "\"%1\" names no serial device."},
    {"result_pass", "pass"},
    {"result_differs", "differs"},
    {"result_no_tracker", "no tracker"},
    {"result_refused", "refused"},
    {"result_error", "error"},
    {"result_stopped", "stopped"},
    {"result_interrupted", "interrupted"},
    {"result_again", "again"},
};

// Scans the table from the start and returns the first entry whose key equals the argument, or
// null when none does. Because the first match wins, a key listed twice would make the later entry
// unreachable. The key must be a null-terminated string, as strcmp requires. Each call walks up to
// the whole table, so TranslateCount with a count of 1 costs up to three scans.
const TProgramText* Find(const char* key)
{
    // The returned pointer points into the static constexpr array, so it stays valid for the whole
    // run and the caller never owns or frees it.
    for (const TProgramText& t : Texts)
        if (std::strcmp(t.Key, key) == 0)
            return &t;
    // A null result lets callers tell an unknown key apart from a known key, which is why
    // EnglishText and TranslateText can handle the two cases differently.
    return nullptr;
}

} // namespace

// The span is built over the static array itself, so its size comes from the array's length and
// its lifetime is the program's; adding an entry to the table adds it to the span with no other
// change.
std::span<const TProgramText> ProgramTexts() { return Texts; }

// Returns only the built-in English, ignoring any translation; useful where a fixed wording is
// needed whatever the chosen language.
QString EnglishText(const char* key)
{
    // Unlike TranslateText, an unknown key yields an empty QString here, not the key's spelling.
    const TProgramText* t = Find(key);
    // The English literals are read as UTF-8 because some hold non-ASCII characters, such as the
    // "km²" in fence_bounding; reading them as Latin-1 would garble those.
    return t ? QString::fromUtf8(t->English) : QString();
}

// Picks the singular wording only for a count of exactly 1. For example, ("fence_more_problems",
// 1) finds "fence_more_problems_one" and gives "... and %1 more wrong line.", while a count of 80,
// 0 or any negative number keeps the base key and gives "... and %1 more wrong lines.". The count
// is not filled in: the caller still replaces %1 itself.
QString TranslateCount(const char* key, qint64 count)
{
    // Zero is treated as plural, so only 1 ever reaches the singular lookup.
    if (count == 1) {
        // The suffixed key is held in a named QByteArray so the pointer from constData stays valid
        // across both the Find and the TranslateText call below.
        const QByteArray one = QByteArray(key) + "_one";
        // The "_one" key is checked first because TranslateText on a missing key would return the
        // key's own spelling instead of the plural text; a key without a singular form, such as
        // "fence_bounding", thus falls through to its base key.
        if (Find(one.constData()))
            return TranslateText(one.constData());
    }
    // Reached for every count but 1, and for a count of 1 when the table has no "_one" entry for
    // the key.
    return TranslateText(key);
}

// Produces the text to show for a key in the current language, with the English as fallback.
QString TranslateText(const char* key)
{
    // One table scan decides both whether the key is known and where its English fallback is.
    const TProgramText* t = Find(key);
    // An unknown key is shown as its own spelling rather than as an empty string, so a text
    // missing from the table stays visible on screen instead of leaving a blank caption or
    // message.
    if (!t)
        return QString::fromLatin1(key);
    // The lookup passes the table's own key pointer, whose content equals the argument, converted
    // as Latin-1 since every key is plain ASCII.
    const QString translated = ProgramTextTranslation(QString::fromLatin1(t->Key));
    // An empty answer is read as "no translation", so a text can never be translated to an empty
    // string; it then shows in English instead.
    return translated.isEmpty() ? QString::fromUtf8(t->English) : translated;
}
