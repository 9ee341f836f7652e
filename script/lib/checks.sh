# Sourced by the scripts, not run: the checks that need no build, shared by script/check and
# script/test, and the file lists script/format rewrites. Run from the repository root.

# The UI, benchmark and end-to-end sources go to Prettier (.prettierrc, .prettierignore).
prettier_folders=(ui bench e2e)

# The host's C++, new files included; found without git, which a machine building from a
# copied tree may not have.
host_sources() {
  find host -type f \( -name '*.cc' -o -name '*.h' \) -print0
}

quick_checks() {
  echo "== types and Svelte (svelte-check)"
  npx svelte-check --tsconfig ./tsconfig.json --fail-on-warnings --output human

  echo "== formatting (Prettier, clang-format; script/format rewrites)"
  local formatted=0
  npx prettier --check --log-level=warn "${prettier_folders[@]}" || formatted=1
  host_sources | xargs -0 -r clang-format --dry-run --Werror || formatted=1
  if ((formatted != 0)); then
    echo "formatting: the files above differ from their tool's output; script/format rewrites them" >&2
    return 1
  fi

  echo "== import order (vitest)"
  npx vitest run ui/import-order.test.ts
}
