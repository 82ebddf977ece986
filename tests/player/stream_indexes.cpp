/*
 * Asks a sound server for its sink inputs over a short connection of its own and returns their
 * indexes. A single loop drives it: wait until the connection is ready, send the request once, and
 * go on until the callback sees the end of the list.
 */
#include "stream_indexes.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace albrisa::test {

std::vector<std::uint32_t> streamIndexes(const std::string& server) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "player test");
    struct Query {
        std::vector<std::uint32_t> indexes;
        bool listed = false;
    } query;
    bool asked = false;
    if (pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // Counts passes, not time: each one blocks until there is something to handle.
        for (int round = 0; round < 10000 && !query.listed; ++round) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                break;
            }
            if (state == PA_CONTEXT_READY && !asked) {
                // The context stays ready on later passes, and asking again would list the streams
                // twice.
                asked = true;
                pa_operation_unref(pa_context_get_sink_input_info_list(
                    context,
                    [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
                        auto* q = static_cast<Query*>(data);
                        // A non-zero eol comes without an entry, so info must not be read then.
                        if (eol != 0) {
                            q->listed = true;
                        } else {
                            q->indexes.push_back(info->index);
                        }
                    },
                    &query));
            }
            if (pa_mainloop_iterate(loop, 1, nullptr) < 0) {
                break;
            }
        }
    }
    // The context works through the loop's API, so it goes before the loop.
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    // A list cut off part way is dropped, not returned as if complete.
    return query.listed ? query.indexes : std::vector<std::uint32_t>{};
}

} // namespace albrisa::test
