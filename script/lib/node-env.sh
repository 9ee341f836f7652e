# Sourced by the scripts, not run: puts the Node.js that script/bootstrap brought into
# .tools/node (where the system's is too old to build the UI) ahead of the system's.
nivra_node_bin="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/.tools/node/bin"
if [ -x "$nivra_node_bin/node" ]; then
  case ":$PATH:" in
    *":$nivra_node_bin:"*) ;;
    *) export PATH="$nivra_node_bin:$PATH" ;;
  esac
fi
unset nivra_node_bin
