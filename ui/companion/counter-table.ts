// The built-in counter table: for the champion the player means to play, five champions that are
// good bans against it, best first. Rows are grouped by what the player's champion fears; a few
// champions have rows of their own. Champions with no row contribute no suggestions.

const kShared: readonly { bans: readonly string[]; rows: readonly string[] }[] = [
  // Control mages and mid-lane scalers fear the burst assassins.
  {
    bans: ["Zed", "Talon", "LeBlanc", "Fizz", "Kassadin"],
    rows: [
      "Aurora",
      "Azir",
      "Hwei",
      "Lux",
      "Neeko",
      "Orianna",
      "Ryze",
      "Sylas",
      "Syndra",
      "Taliyah",
      "Twisted Fate",
      "Veigar",
      "Vex",
      "Viktor",
      "Xerath",
      "Ziggs",
      "Zoe",
    ],
  },
  // Scaling marksmen fear the lane bullies and the hook.
  {
    bans: ["Draven", "Caitlyn", "Lucian", "Miss Fortune", "Blitzcrank"],
    rows: [
      "Aphelios",
      "Ashe",
      "Ezreal",
      "Jhin",
      "Kai'Sa",
      "Kalista",
      "Kog'Maw",
      "Nilah",
      "Senna",
      "Sivir",
      "Smolder",
      "Tristana",
      "Twitch",
      "Varus",
      "Xayah",
      "Yunara",
      "Zeri",
    ],
  },
  // Enchanters and poke supports fear the engage supports.
  {
    bans: ["Blitzcrank", "Thresh", "Nautilus", "Leona", "Pyke"],
    rows: [
      "Alistar",
      "Bard",
      "Braum",
      "Janna",
      "Karma",
      "Lulu",
      "Maokai",
      "Mel",
      "Milio",
      "Morgana",
      "Nami",
      "Rakan",
      "Rell",
      "Renata Glasc",
      "Seraphine",
      "Sona",
      "Soraka",
      "Tahm Kench",
      "Taric",
      "Vel'Koz",
      "Yuumi",
      "Zyra",
    ],
  },
  // Farming junglers fear the early invaders.
  {
    bans: ["Lee Sin", "Warwick", "Hecarim", "Graves", "Vi"],
    rows: ["Lillia", "Skarner", "Viego", "Zac"],
  },
];

const kOwnRows: Readonly<Record<string, readonly string[]>> = {
  Aatrox: ["Vayne", "Olaf", "Fiora", "Gwen", "Camille"],
  Darius: ["Vayne", "Gwen", "Kayle", "Urgot", "Malphite"],
  Malphite: ["Vayne", "Fiora", "Kog'Maw", "Gwen", "Urgot"],
  Zed: ["Lissandra", "Galio", "Malphite", "Vex", "Anivia"],
  Yasuo: ["Malphite", "Renekton", "Pantheon", "Lissandra", "Galio"],
  "Lee Sin": ["Warwick", "Hecarim", "Graves", "Vi", "Jarvan IV"],
  "Master Yi": ["Rammus", "Warwick", "Amumu", "Jax", "Lee Sin"],
  Thresh: ["Nautilus", "Blitzcrank", "Leona", "Morgana", "Pyke"],
};

// The remaining champions by lane. Each lane has a pool of six of its typical counters, so a
// champion that is itself in its lane's pool still gets five others.
const kByLane: readonly { pool: readonly string[]; rows: readonly string[] }[] = [
  // Top-lane bruisers and tanks: kiting, true damage and anti-tank picks.
  {
    pool: ["Vayne", "Fiora", "Gwen", "Kayle", "Teemo", "Quinn"],
    rows: [
      "Ambessa",
      "Camille",
      "Cho'Gath",
      "Dr. Mundo",
      "Fiora",
      "Gangplank",
      "Garen",
      "Gnar",
      "Gwen",
      "Illaoi",
      "Irelia",
      "Jax",
      "Jayce",
      "K'Sante",
      "Kayle",
      "Kennen",
      "Kled",
      "Mordekaiser",
      "Nasus",
      "Olaf",
      "Ornn",
      "Pantheon",
      "Poppy",
      "Quinn",
      "Renekton",
      "Riven",
      "Rumble",
      "Sett",
      "Shen",
      "Singed",
      "Sion",
      "Teemo",
      "Tryndamere",
      "Urgot",
      "Volibear",
      "Wukong",
      "Yone",
      "Yorick",
    ],
  },
  // Mid-lane assassins and battle mages: point-and-click lockdown and hard lane matchups.
  {
    pool: ["Lissandra", "Galio", "Malzahar", "Kassadin", "Fizz", "Vex"],
    rows: [
      "Ahri",
      "Akali",
      "Akshan",
      "Annie",
      "Aurelion Sol",
      "Cassiopeia",
      "Corki",
      "Diana",
      "Ekko",
      "Fizz",
      "Galio",
      "Heimerdinger",
      "Kassadin",
      "Katarina",
      "LeBlanc",
      "Lissandra",
      "Malzahar",
      "Naafiri",
      "Qiyana",
      "Talon",
    ],
  },
  // Junglers: early duelists, invaders and point-and-click crowd control.
  {
    pool: ["Rammus", "Warwick", "Elise", "Kindred", "Jarvan IV", "Lee Sin"],
    rows: [
      "Amumu",
      "Bel'Veth",
      "Briar",
      "Elise",
      "Evelynn",
      "Gragas",
      "Graves",
      "Hecarim",
      "Ivern",
      "Jarvan IV",
      "Kayn",
      "Kha'Zix",
      "Kindred",
      "Nidalee",
      "Nocturne",
      "Nunu & Willump",
      "Rammus",
      "Rek'Sai",
      "Rengar",
      "Sejuani",
      "Shaco",
      "Shyvana",
      "Udyr",
      "Vi",
      "Warwick",
      "Xin Zhao",
    ],
  },
  // Marksmen: the lane bullies and the engage that punishes them.
  {
    pool: ["Caitlyn", "Draven", "Blitzcrank", "Nautilus", "Leona", "Lucian"],
    rows: ["Caitlyn", "Draven", "Jinx", "Lucian", "Miss Fortune", "Samira", "Vayne"],
  },
  // Engage and damage supports: disengage and the other hooks.
  {
    pool: ["Morgana", "Janna", "Braum", "Thresh", "Nautilus", "Leona"],
    rows: ["Blitzcrank", "Brand", "Leona", "Nautilus", "Pyke"],
  },
];

function buildTable(): ReadonlyMap<string, readonly string[]> {
  const table = new Map<string, readonly string[]>();
  for (const group of kShared) for (const row of group.rows) table.set(row, group.bans);
  for (const lane of kByLane) {
    for (const row of lane.rows) {
      table.set(row, lane.pool.filter((name) => name !== row).slice(0, 5));
    }
  }
  for (const [row, bans] of Object.entries(kOwnRows)) table.set(row, bans);
  return table;
}

export const kCounterTable: ReadonlyMap<string, readonly string[]> = buildTable();

export function counterRow(champion: string): readonly string[] {
  return kCounterTable.get(champion) ?? [];
}
