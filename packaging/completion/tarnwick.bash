# bash completion for tarnwick                               -*- shell-script -*-
#
# Installed as .../share/bash-completion/completions/tarnwick, where
# bash-completion loads it the first time `tarnwick` is completed; it may also
# be sourced by hand into a shell without bash-completion.

# Every option, and those that take a value.
_tarnwick_options=(--printer --printer-command --time --journal-dir --no-journal
  --resume --list --tab --campaign --no-campaign --forces --all --battles --export
  --help -h --version -V --finished --watch)

# The option WORD names: itself, or the one long option it is an unambiguous
# prefix of, as the program accepts it. Prints nothing for anything else.
_tarnwick_option_named() {
  local word=$1 option match=""
  [[ $word == --?* ]] || { [[ $word == -[hV] ]] && printf '%s\n' "$word"; return; }
  for option in "${_tarnwick_options[@]}"; do
    [[ $option == "$word" ]] && { printf '%s\n' "$option"; return; }
    if [[ $option == --* && $option == "$word"* ]]; then
      [[ -n $match ]] && return
      match=$option
    fi
  done
  [[ -n $match ]] && printf '%s\n' "$match"
}

_tarnwick_files() {
  if declare -F _filedir >/dev/null; then
    _filedir "$@"
  else
    compopt -o filenames 2>/dev/null
    local kind=-f
    [[ ${1-} == -d ]] && kind=-d
    mapfile -t COMPREPLY < <(compgen "$kind" -- "$cur")
  fi
}

_tarnwick() {
  local cur prev words cword split=false
  if declare -F _init_completion >/dev/null; then
    _init_completion -s || return
  else
    # Plain bash splits `--printer=PATH` into `--printer`, `=` and `PATH`.
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${words[cword]-}
    prev=${words[cword - 1]-}
    if [[ $cur == = ]]; then
      cur=""
      split=true
    elif [[ $prev == = && $cword -ge 2 ]]; then
      prev=${words[cword - 2]}
      split=true
    fi
  fi
  COMPREPLY=()

  case $(_tarnwick_option_named "$prev") in
    --printer)
      _tarnwick_files
      return ;;
    --printer-command)
      # The value is a shell command: complete its first word, a command name.
      local command=${cur#[\'\"]}
      mapfile -t COMPREPLY < <(compgen -c -- "$command" | sort -u)
      return ;;
    --journal-dir)
      _tarnwick_files -d
      return ;;
    --resume)
      # The file is optional, so an option may follow instead.
      if [[ $split == true || $cur != -* ]]; then
        _tarnwick_files
        return
      fi ;;
    --time)
      return ;;
    --campaign)
      # The campaigns kept so far, by name.
      local data=${XDG_DATA_HOME:-$HOME/.local/share}
      [[ $data == /* ]] || data=$HOME/.local/share
      local names=() file
      for file in "$data"/tarnwick/*.campaign; do
        [[ -f $file ]] && { file=${file##*/}; names+=("${file%.campaign}"); }
      done
      mapfile -t COMPREPLY < <(compgen -W "${names[*]}" -- "$cur")
      return ;;
    --export)
      mapfile -t COMPREPLY < <(compgen -W "csv json md" -- "$cur")
      return ;;
    --watch)
      # The journal is optional, so an option may follow instead.
      if [[ $split == true || $cur != -* ]]; then
        _tarnwick_files
        return
      fi ;;
  esac
  [[ $split == true ]] && return

  # Offer only the options not given yet, and none that the program refuses
  # together with one given: the two printer options, --no-journal and
  # --journal-dir, and --list and its --tab with anything that runs a battle.
  local -A given=()
  local i option
  for ((i = 1; i < cword; i++)); do
    option=$(_tarnwick_option_named "${words[i]%%=*}")
    [[ -n $option ]] && given[$option]=1
  done
  local -A refused=()
  local battle_only=(--printer --printer-command --time --no-journal --resume)
  if [[ -n ${given[--list]-} || -n ${given[--tab]-} ]]; then
    for option in "${battle_only[@]}"; do refused[$option]=1; done
  else
    for option in "${battle_only[@]}"; do
      [[ -n ${given[$option]-} ]] && refused[--list]=1 && refused[--tab]=1
    done
  fi
  # --watch goes with nothing but --journal-dir; --finished with --list.
  if [[ -n ${given[--watch]-} ]]; then
    for option in "${battle_only[@]}" --list --tab --finished; do refused[$option]=1; done
  else
    for option in "${battle_only[@]}" --list --tab --finished; do [[ -n ${given[$option]-} ]] && refused[--watch]=1; done
  fi
  for option in "${battle_only[@]}"; do [[ -n ${given[$option]-} ]] && refused[--finished]=1; done
  local pair one other
  # The campaign's listings run no battle either, and exclude each other.
  local looks=(--forces --battles --export)
  for option in "${looks[@]}"; do
    if [[ -n ${given[$option]-} ]]; then
      for one in "${battle_only[@]}" --list --tab --no-campaign "${looks[@]}"; do refused[$one]=1; done
    fi
  done
  for pair in "--printer --printer-command" "--no-journal --journal-dir" "--no-campaign --campaign"; do
    read -r one other <<<"$pair"
    [[ -n ${given[$one]-} ]] && refused[$other]=1
    [[ -n ${given[$other]-} ]] && refused[$one]=1
  done
  local offer=()
  for option in "${_tarnwick_options[@]}"; do
    [[ -z ${given[$option]-} && -z ${refused[$option]-} ]] && offer+=("$option")
  done
  mapfile -t COMPREPLY < <(compgen -W "${offer[*]}" -- "$cur")
} &&
  complete -F _tarnwick tarnwick

# ex: filetype=sh
