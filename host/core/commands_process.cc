/*
 * Answers commands about the host's start from host.start and host.steps, with null in place of a
 * start time or step time that cannot be given.
 */
#include <cmath>

#include "commands.h"

namespace nivra {

void register_process_commands(Dispatcher& dispatcher, HostState& host) {
  dispatcher.add("process_start_ms", [&host](const CommandRequest&) -> CommandAnswer {
    const auto ms = host.start.wall_ms();
    return ms ? nlohmann::ordered_json(*ms) : nlohmann::ordered_json(nullptr);
  });

  dispatcher.add("process_uptime_ms",
                 [&host](const CommandRequest&) -> CommandAnswer { return nlohmann::ordered_json(host.start.uptime_ms()); });

  dispatcher.add("startup_steps", [&host](const CommandRequest&) -> CommandAnswer {
    auto steps = nlohmann::ordered_json::array();
    for (const auto& [name, ms] : host.steps.entries()) {
      // A step becomes a pair such as ["load", 12.5]; JSON has no NaN or infinity, hence the null.
      steps.push_back({name, std::isfinite(ms) ? nlohmann::ordered_json(ms) : nlohmann::ordered_json(nullptr)});
    }
    return steps;
  });
}

}  // namespace nivra
